#include "modules/link/tp9171.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "modules/link/tpCom.h"
#include "tests/support/LoadedMachine.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ThreadCpu.h"

using testsupport::EncodeReply;
using testsupport::Hex;
using testsupport::ModuleEmulator;
using testsupport::ScriptedModule;
using testsupport::TestEnv;
using testsupport::Unhex;

namespace {

template <class F>
long ElapsedMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void SetBuf(Ttp9171& link, const std::string& bytes) { std::copy(bytes.begin(), bytes.end(), link.Buf.begin()); }
std::string BufBytes(const Ttp9171& link, size_t n) { return std::string(link.Buf.begin(), link.Buf.begin() + n); }

// One frame SendFrame puts on the wire (channel 1), as hexadecimal.
struct FrameCase {
  uint32_t address;
  int32_t cmd;
  int32_t link;
  std::string payload;
  const char* wire;
};

// A link on COM1, which is the emulator's terminal.
class LinkOnPty : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QEN_COM1", emu.Device().c_str(), 1);
    link.SetLinkKind(0);
    link.Open(true);
    ASSERT_TRUE(link.IsOpen()) << link.ErrorText;
  }

  std::shared_ptr<ScriptedModule> Attach(int address, const std::string& name, uint8_t status = 0x08) {
    auto module = std::make_shared<ScriptedModule>(name, status);
    emu.Attach(address, module);
    return module;
  }

  // The first `count` bytes the emulator received, as hexadecimal.
  std::string Sent(size_t count) {
    EXPECT_TRUE(emu.WaitReceived(count, static_cast<int>(testsupport::kWait.count())));
    return Hex(emu.Received());
  }

  // The wire of the case's frame, the payload taken from Buf.
  std::string SendCase(const FrameCase& c) {
    emu.ClearReceived();
    SetBuf(link, c.payload);
    link.SendFrame(1, c.link, c.address, c.cmd, static_cast<int32_t>(c.payload.size()));
    return Sent(Unhex(c.wire).size());
  }

  // Reopening empties the port's queues between cases.
  void Reopen() {
    link.Open(true);
    ASSERT_TRUE(link.IsOpen());
  }

  TestEnv env;
  ModuleEmulator emu;
  Ttp9171 link;
};

}  // namespace

TEST(Ttp9171, SettersKeepTheirRanges) {
  Ttp9171 link;
  EXPECT_EQ(link.BaudCode, 2);
  EXPECT_EQ(link.PortCode, 4);
  const struct {
    int32_t rate;
    int code;
    int32_t readBack;
  } rates[] = {{4800, 2, 4800}, {1200, 0, 1200}, {1250, 0, 1200}, {9600, 3, 9600}, {115200, 7, 115200}, {5000, 2, 4800}};
  for (const auto& r : rates) {
    link.SetBaud(r.rate);
    EXPECT_EQ(link.BaudCode, r.code) << r.rate;
    EXPECT_EQ(Ttp9171::CodeToBaud(link.BaudCode), r.readBack) << r.rate;
  }
  const struct {
    int32_t base;
    int code;
  } ports[] = {{0x100, 0}, {0x118, 3}, {0x318, 7}, {0x280, 4}};
  for (const auto& p : ports) {
    link.SetPortAddr(p.base);
    EXPECT_EQ(link.PortCode, p.code) << p.base;
  }
  EXPECT_EQ(Ttp9171::CodeToPort(9), 0x300);

  link.SetChannel(36);
  link.SetChannel(37);
  link.SetChannel(0);
  EXPECT_EQ(link.GetChannel(), 36);
  link.SetAddress(255);
  link.SetAddress(256);
  link.SetAddress(-1);
  EXPECT_EQ(link.Address, 255u);
  link.SetLink(23);
  link.SetLink(24);
  link.SetLink(0);
  EXPECT_EQ(link.Link, 23);
  link.SetBoardNumber(4);
  link.SetBoardNumber(5);
  EXPECT_EQ(link.GetBoardNumber(), 4);
  link.SetCmdCode(7);
  link.SetCmdCode(8);
  EXPECT_EQ(link.CmdCode, 7);

  link.SetResonator(999999);
  EXPECT_EQ(link.Resonator, 10994000);
  EXPECT_EQ(link.GetErrorText(), "Резонатор д.б. в пределах 1000000..32000000 Гц");
  link.SetResonator(32000000);
  EXPECT_EQ(link.Resonator, 32000000);

  for (uint8_t kind : {0, 3, 4, 9}) {
    link.SetLinkKind(kind);
    EXPECT_EQ(link.GetComNumber(), kind < 4 ? kind + 1 : 0);
  }
}

TEST_F(LinkOnPty, DirectFramesOnTheWire) {
  const FrameCase cases[] = {
      {1, 7, 0, "", "AA AA 55 30 31 31 37 31 38 0A"},
      {2, 3, 0, "\x12\xFF", "AA AA 55 30 33 32 33 31 32 3F 3F 33 37 0A"},
      {15, 15, 21, "", "AA AA 55 30 31 3F 3F 30 30 0A"},  // Link 21 is not routed
      {16, 7, 23, "", "AA AA 55 30 31 30 37 30 38 0A"},   // CMD wraps to 8 bits
  };
  for (const FrameCase& c : cases) EXPECT_EQ(SendCase(c), c.wire);
}

TEST_F(LinkOnPty, RoutedAndPollFramesOnTheWire) {
  emu.AttachRouted(5, 3, std::make_shared<ScriptedModule>("Rp2a"));  // puts a hub on the line
  const FrameCase cases[] = {
      {3, 7, 5, "", "AA AA 55 30 36 30 31 30 35 30 33 30 31 33 37 33 38 37 3F 0A"},
      {1, 4, 20, "\xA5", "AA AA 55 30 37 30 31 31 34 30 34 30 32 31 34 3A 35 3B 3B 39 36 0A"},
  };
  for (const FrameCase& c : cases) {
    const int errors = link.ErrCount;
    EXPECT_EQ(SendCase(c), c.wire);
    EXPECT_EQ(link.ErrCount, errors) << "the hub acknowledges";
  }
  const struct {
    int32_t link;
    const char* wire;
  } polls[] = {{6, "AA AA 55 30 32 30 32 30 36 30 3A 0A"}, {20, "AA AA 55 30 32 30 32 31 34 31 38 0A"}};
  for (const auto& p : polls) {
    emu.ClearReceived();
    EXPECT_EQ(link.PollRouted(1, p.link), "");  // nothing waiting at the hub
    EXPECT_EQ(Sent(12), p.wire);
  }
}

namespace {

// Write calls this thread has made so far (the emulator's thread writes
// its replies on calls of its own). Read with plain calls, which make no
// write of their own.
long WriteCalls() {
  char text[512] = {};
  const int fd = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  const char* at = n > 0 ? std::strstr(text, "syscw: ") : nullptr;
  return at != nullptr ? std::strtol(at + 7, nullptr, 10) : -1;
}

}  // namespace

// A COM port takes a frame whole: one call hands all its bytes to the
// terminal, rather than one call (and a wake-up of the far end) a byte.
TEST_F(LinkOnPty, AFrameGoesToThePortInOneWrite) {
  emu.AttachRouted(5, 3, std::make_shared<ScriptedModule>("Rp2a"));
  const FrameCase cases[] = {
      {1, 7, 0, "", "AA AA 55 30 31 31 37 31 38 0A"},
      {2, 3, 0, "\x12\xFF", "AA AA 55 30 33 32 33 31 32 3F 3F 33 37 0A"},
      {3, 7, 5, "", "AA AA 55 30 36 30 31 30 35 30 33 30 31 33 37 33 38 37 3F 0A"},  // routed, then the hub's reply read
  };
  for (const FrameCase& c : cases) {
    const long before = WriteCalls();
    ASSERT_GE(before, 0);
    EXPECT_EQ(SendCase(c), c.wire);
    EXPECT_EQ(WriteCalls() - before, 1) << c.wire;
  }
}

TEST_F(LinkOnPty, ReplyFrames) {
  const std::string good = Unhex("AA AA 55 30 33 30 38 34 31 34 32 38 3E 0A");  // status 8, "AB"
  const std::string body = good.substr(2);                                        // from the 55 on
  std::string badSum = good;
  badSum[badSum.size() - 2] ^= 1;
  std::string badEnd = good;
  badEnd.back() = '\x0D';
  const struct {
    const char* what;
    std::string bytes;
    int result;
    int32_t recvLen;
    std::string payload;
  } cases[] = {
      {"good", good, 0, 2, "AB"},
      {"no payload", EncodeReply(0x08, ""), 0, 0, ""},
      {"status bit 3 clear", EncodeReply(0x07, "xy"), -3, 2, "xy"},
      {"other status bits", EncodeReply(0xF8, "z"), 0, 1, "z"},
      {"noise first", std::string("\x00\x31\x55", 3) + good, 0, 2, "AB"},
      {"one sync", "\xAA" + body, 0, 2, "AB"},
      {"four syncs", "\xAA\xAA\xAA\xAA" + body, 0, 2, "AB"},
      {"five syncs", "\xAA\xAA\xAA\xAA\xAA" + body, -1, -1, ""},
      {"bad checksum", badSum, -1, -1, ""},
      {"no terminator", badEnd, -1, -1, ""},
      {"LEN 0", Unhex("AA AA 55 30 30 30 38 30 38 0A"), -1, -1, ""},
  };
  for (const auto& c : cases) {
    Reopen();
    link.RecvLen = -1;
    const int errors = link.ErrCount;
    emu.Send(c.bytes);
    EXPECT_EQ(link.RecvFrame(1), c.result) << c.what;
    if (c.recvLen >= 0) {
      EXPECT_EQ(link.RecvLen, c.recvLen) << c.what;
      EXPECT_EQ(BufBytes(link, c.payload.size()), c.payload) << c.what;
    }
    EXPECT_EQ(link.ErrCount - errors, c.result == 0 ? 0 : 1) << c.what;
  }
}

TEST_F(LinkOnPty, ASilentLineTimesOutAfter300Ms) {
  int result = 0;
  const long ms = ElapsedMs([&] { result = link.RecvFrame(1); });
  EXPECT_EQ(result, -1);
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 300 + testsupport::kLateWake.count());
  EXPECT_EQ(link.ErrCount, 1);
}

TEST_F(LinkOnPty, ALineThatKeepsSendingOtherBytesTimesOutLikeASilentOne) {
  // A stray device keeps the line busy with bytes that never start a frame
  // or a text: a byte a millisecond for three seconds.
  const struct {
    const char* what;
    std::string first;
    char noise;
  } cases[] = {
      {"reply frame", "", '0'},
      {"text message", "\x1F", 'a'},
  };
  for (const auto& c : cases) {
    Reopen();
    std::atomic<bool> stop{false};
    std::thread noise([&] {
      emu.Send(c.first);
      for (int i = 0; i < 3000 && !stop; ++i) {
        emu.Send(std::string(1, c.noise));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long ms = ElapsedMs([&] {
      if (c.first.empty()) EXPECT_EQ(link.RecvFrame(1), -1) << c.what;
      else EXPECT_EQ(link.RecvTextMsg(), "") << c.what;
    });
    stop = true;
    noise.join();
    EXPECT_GE(ms, 300) << c.what;
    EXPECT_LT(ms, 300 + testsupport::kLateWake.count()) << c.what;
  }
}

TEST_F(LinkOnPty, IdentifyAndReset) {
  Attach(1, "Rk2h-01X");
  Attach(2, "ABCDEFGHIJ");
  Attach(3, std::string("Rk2h\0zz", 7));
  Attach(4, "Ab");
  Attach(5, "\xCC\xEE\xE4");
  Attach(6, "Rk2h", 0x00);  // status bit 3 clear: no module on the line
  const struct {
    uint32_t address;
    const char* name;
  } names[] = {
      {1, "Rk2h-01X"},
      {2, "ABCDEFGH"},  // eight bytes at most
      {3, "Rk2h"},      // cut at a zero byte
      {4, "Ab"},        // never past the reply, whatever Buf held before
      {5, "Мод"},       // Windows-1251 on the wire
      {6, ""},
      {7, "?"},  // nobody answers
  };
  for (const auto& n : names) {
    SetBuf(link, "ZZZZZZZZZZ");
    link.SetAddress(static_cast<int32_t>(n.address));
    EXPECT_EQ(link.Identify(), n.name) << n.address;
    EXPECT_EQ(link.ModuleName, n.name);
  }
  const struct {
    uint32_t address;
    int result;
    const char* error;
  } resets[] = {
      {1, 0, ""},
      {6, -3, "Модуль на линии не обнаружен"},
      {7, -1, "Команда \"СБРОС\" не проходит"},
  };
  for (const auto& r : resets) {
    link.SetErrorText("");
    link.SetAddress(static_cast<int32_t>(r.address));
    EXPECT_EQ(link.ResetModule(), r.result) << r.address;
    EXPECT_EQ(link.GetErrorText(), r.error);
  }
}

TEST_F(LinkOnPty, IdentifyOnAClosedLinkSendsNothing) {
  Attach(1, "Rk2h");
  link.Open(false);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.Identify(), "");
  EXPECT_FALSE(emu.WaitReceived(1, 100));
}

TEST_F(LinkOnPty, RoutedExchangesThroughTheHub) {
  auto module = std::make_shared<ScriptedModule>("Rp2a");
  module->On(4, [](const std::string& p) -> std::optional<std::string> { return std::string(p.rbegin(), p.rend()); });
  emu.AttachRouted(5, 3, module);
  link.SetLink(5);
  link.SetAddress(3);
  EXPECT_EQ(link.Identify(), "Rp2a");
  EXPECT_EQ(link.RecvLen, 4);

  SetBuf(link, "\x01\x02\x03");
  link.SendFrame(1, 5, 3, 4, 3);
  EXPECT_EQ(link.RecvRouted(1, 5), 0);
  EXPECT_EQ(BufBytes(link, 4), std::string("\x03\x02\x01\x00", 4));
  EXPECT_EQ(link.RecvLen, 3);
  EXPECT_EQ(module->Received().back(), std::make_pair(4, std::string("\x01\x02\x03")));
  EXPECT_EQ(link.ErrCount, 0);

  // Nobody behind Link 6: the hub is polled until a second has passed.
  link.SetLink(6);
  std::string name;
  const long ms = ElapsedMs([&] { name = link.Identify(); });
  EXPECT_EQ(name, "?");
  EXPECT_GE(ms, 1000);
  EXPECT_LT(ms, 1000 + testsupport::kLateWake.count());
  EXPECT_GT(emu.Polls(6), 1);
  EXPECT_EQ(link.ErrCount, 1);
}

// At a line rate each reply waits for the wire time of its request and
// itself from the request's first byte, and its bytes are counted by the
// time the link has it: what a measurement reads right after an exchange is
// the whole exchange.
TEST_F(LinkOnPty, AtALineRateEachReplyWaitsForTheWireAndIsCountedWhenItComes) {
  Attach(2, "Rp8a");
  // A fast line, so that many exchanges pass in a short test.
  constexpr int kBaud = 1000000;
  emu.SetLineRate(kBaud);
  const size_t reply = testsupport::EncodeReply(0x08, "Rp8a").size();
  for (int i = 0; i < 400; ++i) {
    const size_t received = emu.Received().size(), sent = emu.SentBytes();
    const auto start = std::chrono::steady_clock::now();
    link.SendCmd(1, 0, 2, 7);
    ASSERT_EQ(link.RecvFrame(1), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(emu.SentBytes() - sent, reply) << "exchange " << i;
    const size_t bytes = emu.Received().size() - received + reply;
    EXPECT_GE(elapsed, std::chrono::microseconds(bytes * 10 * 1000000 / kBaud)) << "exchange " << i;
  }
}

TEST_F(LinkOnPty, PollRepliesAreReadOnlyAsFarAsTheyGo) {
  // The replies below answer the poll in place of a hub.
  const struct {
    std::string payload;
    const char* text;
  } cases[] = {
      {"\x09\x08" "AB", "AB"},  // last index 9 lies past the 4 bytes received
      {"\x03\x08" "ABC", "AB"},
      {"\x01\x08" "A", ""},  // below 2: no text
  };
  for (const auto& c : cases) {
    Reopen();
    SetBuf(link, "ZZZZZZZZZZZZ");
    auto hub = std::make_shared<ScriptedModule>("hub");
    hub->On(2, c.payload);
    emu.Attach(0, hub);
    EXPECT_EQ(link.PollRouted(1, 5), c.text);
  }
}

TEST_F(LinkOnPty, SendingTextMessages) {
  const struct {
    std::string text;
    const char* wire;
  } cases[] = {
      {"AB", "1F 1F 41 42 33 1A"},
      {"Привет", "1F 1F CF F0 E8 E2 E5 F2 30 1A"},
  };
  for (const auto& c : cases) {
    emu.ClearReceived();
    link.SendTextMsg(c.text);
    EXPECT_EQ(Sent(Unhex(c.wire).size()), c.wire);
    EXPECT_EQ(link.LastSent, c.text);
  }
  std::string longest;
  for (int i = 0; i < 160; ++i) longest += "Ж";  // 160 bytes on the wire
  emu.ClearReceived();
  link.SendTextMsg(longest);
  EXPECT_EQ(link.GetErrorText(), "");
  EXPECT_EQ(link.LastSent, longest);
  EXPECT_TRUE(emu.WaitReceived(2 + 160 + 2, static_cast<int>(testsupport::kWait.count())));
  emu.ClearReceived();
  link.SendTextMsg(longest + "Ж");
  EXPECT_EQ(link.GetErrorText(), "Сообщение д.б. <= 160 байт");
  EXPECT_EQ(link.LastSent, "");
  EXPECT_FALSE(emu.WaitReceived(1, 100));
  ASSERT_EQ(emu.TextMessages().size(), 3u);
  EXPECT_EQ(emu.TextMessages()[2].size(), 160u);
}

TEST_F(LinkOnPty, ReceivingTextMessages) {
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"text", "\x1F\x1FHello0\x1A", "Hello"},
      {"Windows-1251", "\x1F\x1F\xCF\xF0\xE8" "0\x1A", "При"},
      {"a fourth extra $1F is data", "\x1F\x1F\x1F\x1F\x1F\x1F" "AB0\x1A", "\x1F" "AB"},
      {"no $1F first", "X\x1F\x1F" "AB0\x1A", ""},
      {"no $1A within 256 bytes", "\x1F\x1F" + std::string(300, 'a'), std::string(255, 'a')},
  };
  for (const auto& c : cases) {
    Reopen();
    emu.Send(c.bytes);
    EXPECT_EQ(link.RecvTextMsg(), c.text) << c.what;
    EXPECT_EQ(link.RecvText, c.text) << c.what;
    EXPECT_EQ(link.GetErrorText(), "") << c.what;
  }
  Reopen();
  std::string text = "x";
  const long ms = ElapsedMs([&] { text = link.RecvTextMsg(); });
  EXPECT_EQ(text, "");
  EXPECT_EQ(link.GetErrorText(), "Сбой при приеме по Link-линии ");
  EXPECT_GE(ms, 300);
}

TEST_F(LinkOnPty, BinaryMessages) {
  auto module = Attach(1, "Rk2h");
  module->On(5, std::string("\x00\xFF\x98", 3));
  link.SetCmdCode(5);
  link.SendBinMsg(std::string("\x01\x02", 2));
  EXPECT_EQ(link.RecvBinMsg(), std::string("\x00\xFF\x98", 3));  // bytes as they travel
  EXPECT_EQ(link.RecvText, std::string("\x00\xFF\x98", 3));
  EXPECT_EQ(module->Received().back(), std::make_pair(5, std::string("\x01\x02", 2)));
}

// A message whose frame length byte would wrap is refused and nothing goes
// out; the longest that fits arrives whole, direct and routed through the hub.
TEST_F(LinkOnPty, BinaryMessagesFitTheirFrame) {
  auto direct = Attach(1, "Rk2h");
  auto routed = std::make_shared<ScriptedModule>("Rp2a");
  emu.AttachRouted(5, 3, routed);
  for (const auto& module : {direct, routed})
    module->On(5, [](const std::string& p) -> std::optional<std::string> { return std::to_string(p.size()); });
  link.SetCmdCode(5);
  const struct {
    int32_t linkNo;
    uint32_t address;
    size_t size;
    int32_t result;
    const char* error;
  } cases[] = {
      {23, 1, 254, 0, ""},
      {23, 1, 255, -2, "длина строки д.б. < 255 байт"},
      {23, 1, 256, -2, "длина строки д.б. < 256 байт"},
      {5, 3, 249, 0, ""},
      {5, 3, 250, -2, "длина строки д.б. < 250 байт"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Link " << c.linkNo << ", " << c.size << " bytes");
    link.SetLink(c.linkNo);
    link.SetAddress(c.address);
    emu.ClearReceived();
    const std::string message(c.size, 'b');
    EXPECT_EQ(link.SendBinMsg(message), c.result);
    EXPECT_EQ(link.GetErrorText(), c.error);
    if (c.result == 0) {
      EXPECT_EQ(link.LastSent, message);
      EXPECT_EQ(link.RecvBinMsg(), std::to_string(c.size));
    } else {
      EXPECT_EQ(link.LastSent, "");
      EXPECT_FALSE(emu.WaitReceived(1, 100));
    }
  }
}

TEST(Ttp9171, MessagesOnAClosedLink) {
  Ttp9171 link;
  link.SendTextMsg("AB");
  EXPECT_EQ(link.GetErrorText(), "Не выбрана плата или COM-порт ");
  link.SetErrorText("");
  EXPECT_EQ(link.RecvTextMsg(), "");
  EXPECT_EQ(link.GetErrorText(), "Не выбрана плата или COM-порт ");
  link.SendBinMsg("AB");
  EXPECT_EQ(link.GetErrorText(), "Канал не открыт ");
  EXPECT_EQ(link.LastSent, "");
}

TEST_F(LinkOnPty, APortIsHeldByOneLinkAtATime) {
  EXPECT_FALSE(tpCom::ProbeComPort(1));
  Ttp9171 second;
  second.SetLinkKind(0);
  second.Open(true);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.GetErrorText(), "COM-порт занят");

  link.Open(false);
  EXPECT_TRUE(tpCom::ProbeComPort(1));
  second.Open(true);
  EXPECT_TRUE(second.IsOpen());
  EXPECT_TRUE(second.IsComOpen());
  EXPECT_EQ(second.GetErrorText(), "");
}

TEST(Ttp9171, MediaThatCannotOpen) {
  TestEnv env;
  ::setenv("QEN_COM2", env.path("no-such-port").c_str(), 1);
  Ttp9171 com;
  com.SetLinkKind(1);
  com.Open(true);
  EXPECT_FALSE(com.IsOpen());
  EXPECT_EQ(com.GetErrorText(), "COM-порт занят");
  EXPECT_FALSE(tpCom::ProbeComPort(2));

  // No board port access here: a board link fails as a missing board does.
  Ttp9171 board;
  board.Open(true);
  EXPECT_FALSE(board.IsOpen());
  EXPECT_EQ(board.GetErrorText(), "плата не установлена");
}

// A module routed over a line of the external board's server: the line
// carries no bytes here, so every poll fails at once. The routed reply's
// second is slept through, not spun, and the error counter stops at its
// largest value.
TEST(Ttp9171, RoutedWaitOnALineWithoutBytesSleepsAndCountsWithoutOverflow) {
  Ttp9171 line;
  line.SetLinkKind(0);
  line.SrvAppId = 1;
  line.LineOpen = true;
  line.IsOpenFlag = true;
  line.SetLink(5);
  line.ErrCount = std::numeric_limits<int32_t>::max() - 1;
  const auto cpu = support::ThreadCpu();
  const long ms = ElapsedMs([&] { EXPECT_EQ(line.Identify(), "?"); });
  EXPECT_GE(ms, 1000);
  EXPECT_LT(ms, 1000 + testsupport::kLateWake.count());
  EXPECT_LT(support::ThreadCpu() - cpu, std::chrono::milliseconds(200));
  EXPECT_EQ(line.ErrCount, std::numeric_limits<int32_t>::max());
}
