// Board links through the port interface: the simulated boards of both
// generations at their registers, the module emulator on their lines, and
// the machine's ports where the program may not reach them.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "platform/PortIo.h"
#include "tests/support/BoardPortServer.h"
#include "tests/support/BoardSimulator.h"
#include "tests/support/LoadedMachine.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ThreadCpu.h"

using testsupport::BoardGeneration;
using testsupport::BoardSimulator;
using testsupport::Hex;
using testsupport::ModuleEmulator;
using testsupport::RecordingPorts;
using testsupport::ScriptedModule;
using testsupport::SimulatedBoard;
using namespace std::chrono_literals;

namespace {

template <class F>
long ElapsedMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

const char* Name(BoardGeneration g) { return g == BoardGeneration::Older ? "older" : "newer"; }

// Boards on simulated ports; the link unit uses them, beeps are counted.
class BoardLink : public testing::Test {
 protected:
  void SetUp() override {
    tp9171::SetPortAccess(ports);
    SetBeepHandler([this] { ++beeps; });
  }
  void TearDown() override {
    tp9171::SetPortAccess(nullptr);
    SetBeepHandler(nullptr);
    tp9171::ChannelUsed.fill(false);
  }

  // A polled link of board 1 at `base` on channel 2, the channel its module uses.
  std::unique_ptr<Ttp9171> OpenLink(uint16_t base = 0x300, int32_t resonator = 10994000, int32_t rate = 4800) {
    tp9171::ChannelUsed[5] = true;
    auto link = std::make_unique<Ttp9171>();
    link->SetPortAddr(base);
    link->SetResonator(resonator);
    link->SetBaud(rate);
    link->SetChannel(2);
    link->Open(true);
    return link;
  }

  testsupport::TestEnv env;
  std::shared_ptr<BoardSimulator> sim = std::make_shared<BoardSimulator>();
  std::shared_ptr<RecordingPorts> ports = std::make_shared<RecordingPorts>(sim);
  std::atomic<int> beeps{0};
};

}  // namespace

// Commands of one kind alternate, since the board runs a command only when
// its command port changes; each handshake reads a stable status, six passes
// over the four ports.
TEST_F(BoardLink, OlderBoardAlternatesItsCommands) {
  SimulatedBoard& board = sim->AddBoard(0x300, BoardGeneration::Older);
  board.Channel(1).Send("\x31\x32");
  Ttp9171 link;
  const struct {
    const char* what;
    std::function<int32_t()> step;
    uint8_t command;
    int32_t result;
    uint64_t outs;
  } steps[] = {
      {"write", [&] { return link.BoardWriteByte(1, 0xA5); }, 6, 0, 4},
      {"second write", [&] { return link.BoardWriteByte(1, 0x0A); }, 4, 0, 4},
      {"third write", [&] { return link.BoardWriteByte(1, 0x5C); }, 6, 0, 4},
      {"read", [&] { return link.BoardGetByte(1); }, 7, 0x31, 2},
      {"second read", [&] { return link.BoardGetByte(1); }, 5, 0x32, 2},
      {"read of no byte", [&] { return link.BoardGetByte(1); }, 7, -2, 2},
      {"write after reads", [&] { return link.BoardWriteByte(1, 0x00); }, 6, 0, 4},
  };
  for (const auto& s : steps) {
    ports->Clear();
    EXPECT_EQ(s.step(), s.result) << s.what;
    EXPECT_EQ(board.Commands().back(), s.command) << s.what;
    EXPECT_EQ(ports->Outs(), s.outs) << s.what;
    EXPECT_EQ(ports->Ins(), 24u) << s.what;
  }
  EXPECT_EQ(Hex(board.Channel(1).Received()), "A5 0A 5C 00");
  EXPECT_EQ(link.BoardWriteByte(16, 1), -2);
  EXPECT_EQ(link.BoardGetByte(-1), -2);
}

TEST_F(BoardLink, UnstableOlderStatusTimesOutAfter300Ms) {
  SimulatedBoard& board = sim->AddBoard(0x300, BoardGeneration::Older);
  Ttp9171 link;
  const auto never = std::chrono::steady_clock::time_point::max();
  const struct {
    const char* what;
    std::chrono::milliseconds settles;  // 0: never
    std::function<int32_t()> step;
    int32_t result;
  } cases[] = {
      {"write", 0ms, [&] { return link.BoardWriteByte(1, 0x33); }, -1},
      {"read", 0ms, [&] { return link.BoardGetByte(1); }, -1},
      {"ready wait", 0ms, [&] { return link.WaitReady(1); }, -1},
      {"read with line-break detection", 0ms, [&] { return link.BoardReadByte(2); }, -1},
      {"write, settling after 100 ms", 100ms, [&] { return link.BoardWriteByte(1, 0x33); }, 0},
      {"read, settling after 100 ms", 100ms,
       [&] {
         board.Channel(1).Send("\x41");
         return link.BoardGetByte(1);
       },
       0x41},
  };
  // A step on a board that settles comes back sooner than the time-outs
  // before it took on this machine now.
  long shortestTimeOut = std::numeric_limits<long>::max();
  for (const auto& c : cases) {
    board.SetUnstableUntil(c.settles == 0ms ? never : std::chrono::steady_clock::now() + c.settles);
    int32_t result = 0;
    const long ms = ElapsedMs([&] { result = c.step(); });
    EXPECT_EQ(result, c.result) << c.what;
    if (c.settles == 0ms) {
      EXPECT_GE(ms, 300) << c.what;
      EXPECT_LT(ms, 300 + testsupport::kLateWake.count()) << c.what;
      shortestTimeOut = std::min(shortestTimeOut, ms);
    } else {
      EXPECT_GE(ms, c.settles.count()) << c.what;
      EXPECT_LT(ms, shortestTimeOut) << c.what;
    }
  }
}

// With StatusS1 = 8 a read finds no byte at once; the read with line-break
// detection asks again until 300 ms have passed, without spinning a core, and
// takes a late byte as soon as it comes.
TEST_F(BoardLink, OlderBoardWithoutAByteKeepsAsking) {
  SimulatedBoard& board = sim->AddBoard(0x300, BoardGeneration::Older);
  Ttp9171 link;
  int32_t result = 0;
  const long atOnce = ElapsedMs([&] { result = link.BoardGetByte(1); });
  EXPECT_EQ(result, -2);
  EXPECT_EQ(link.StatusS1, 8);

  const auto cpu = support::ThreadCpu();
  const long timeOut = ElapsedMs([&] { result = link.BoardReadByte(2); });
  EXPECT_EQ(result, -1);
  EXPECT_GE(timeOut, 300);
  EXPECT_LT(timeOut, 300 + testsupport::kLateWake.count());
  EXPECT_LT(support::ThreadCpu() - cpu, 30ms);
  // What returns at once and what takes a late byte come back sooner than
  // the time-out took on this machine now.
  EXPECT_LT(atOnce, timeOut);

  std::thread late([&] {
    std::this_thread::sleep_for(100ms);
    board.Channel(1).Send("\x55");
  });
  const long ms = ElapsedMs([&] { result = link.BoardReadByte(2); });
  late.join();
  EXPECT_EQ(result, 0x55);
  EXPECT_GE(ms, 100);
  EXPECT_LT(ms, timeOut);
}

TEST_F(BoardLink, ZeroBytesBreakTheLineAtThe32nd) {
  SimulatedBoard& board = sim->AddBoard(0x300, BoardGeneration::Older);
  auto link = OpenLink();
  ASSERT_TRUE(link->IsOpen()) << link->GetErrorText();
  auto& line = board.Channel(1);
  const int resets = line.Resets();
  line.Send(std::string(32, '\0'));
  for (int i = 1; i <= 31; ++i) ASSERT_EQ(link->ReadByte(2), 0) << i;
  EXPECT_EQ(beeps, 31);
  EXPECT_EQ(line.Resets(), resets);

  EXPECT_EQ(link->ReadByte(2), -1);
  EXPECT_EQ(link->GetErrorText(), "Обрыв линии по каналу 2");
  EXPECT_EQ(beeps, 33);  // the zero byte's and the broken line's
  EXPECT_EQ(link->ZeroCount, 33);
  EXPECT_TRUE(link->IsOpen() && link->IsBoardOpen()) << "the board was set up anew";
  EXPECT_EQ(line.Resets(), resets + 1) << "the broken line itself is reset";

  line.Send(std::string(3, '\0'));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(link->ReadByte(2), -1);
  EXPECT_EQ(beeps, 33);
  line.Send(std::string("A\0", 2));
  EXPECT_EQ(link->ReadByte(2), 'A');
  EXPECT_EQ(link->ZeroCount, 0);
  EXPECT_EQ(link->ReadByte(2), 0);
  EXPECT_EQ(beeps, 34);
}

// Only the bytes of module frames pass a newer board: no zero byte, so no
// line break, and no text message.
TEST_F(BoardLink, NewerBoardPassesOnlyFrameBytes) {
  SimulatedBoard& board = sim->AddBoard(0x300, BoardGeneration::Newer);
  auto link = OpenLink();
  ASSERT_TRUE(link->IsOpen()) << link->GetErrorText();
  ASSERT_TRUE(link->NewBoard);
  auto& line = board.Channel(1);
  line.Send(std::string("\x00\x1F\x1A\x55\x30\x3F\x0A\xAA\x00\x41", 10));
  for (int expected : {0x55, 0x30, 0x3F, 0x0A, 0xAA}) EXPECT_EQ(link->ReadByte(2), expected);
  const long timeOut = ElapsedMs([&] { EXPECT_EQ(link->ReadByte(2), -1); });
  EXPECT_EQ(beeps, 0);

  line.Send("\x1F\x1F" "AB3\x1A");
  std::string text = "x";
  const long broken = ElapsedMs([&] { text = link->RecvTextMsg(); });
  EXPECT_EQ(text, "");
  EXPECT_EQ(link->GetErrorText(), "Сбой при приеме по Link-линии ");
  // The broken text is refused as it comes, sooner than the byte's time-out
  // above took on this machine now.
  EXPECT_LT(broken, timeOut);
}

TEST_F(BoardLink, RateDivisors) {
  SimulatedBoard& newer = sim->AddBoard(0x300, BoardGeneration::Newer);
  Ttp9171 link;
  const struct {
    int32_t rate;
    int32_t resonator;
    int32_t result;
    const char* command;  // put to the controller, empty: none
  } newerCases[] = {
      {4800, 10994000, 0, "AB 03 FA 0A"},    // d = 5.96 rounds to 6
      {115200, 10994000, 0, "AB 03 00 0A"},  // d = 0.248 rounds to 0
      {9600, 10994000, 0, "AB 03 FD 0A"},    // d = 2.98 rounds to 3
      {112, 10994000, 0, "AB 03 00 0A"},     // d = 255.6 rounds to 256
      {111, 10994000, -2, ""},               // d = 257.9: too low a rate
      {0, 10994000, -2, ""},
  };
  for (const auto& c : newerCases) {
    const size_t before = newer.ControllerCommands(1).size();
    EXPECT_EQ(link.NewSetRate(0x302, c.rate, c.resonator), c.result) << c.rate;
    const auto commands = newer.ControllerCommands(1);
    EXPECT_EQ(commands.size() > before ? Hex(commands.back()) : "", c.command) << c.rate;
  }

  SimulatedBoard& older = sim->AddBoard(0x308, BoardGeneration::Older);
  link.SetPortAddr(0x308);
  const struct {
    int32_t rate;
    int32_t resonator;
    int32_t result;
    int divisor;  // the board's afterwards
  } olderCases[] = {
      {4800, 10994000, 0, 36},  // d = 35.78
      {1200, 10994000, 0, 143},
      {1200, 32000000, -2, 143},  // d = 416.7: too low a rate, nothing sent
      {0, 10994000, -2, 143},
  };
  for (const auto& c : olderCases) {
    ports->Clear();
    EXPECT_EQ(link.SetBoardRates(0, c.rate, c.resonator), c.result) << c.rate;
    EXPECT_EQ(older.Divisor(), c.divisor) << c.rate;
    const auto writes = ports->Writes();
    if (c.result != 0) {
      EXPECT_TRUE(writes.empty()) << c.rate;
      continue;
    }
    // After the ready wait: P+3 := d shr 4, P+2 := d, P+1 := 0, P+0 := 8.
    ASSERT_GE(writes.size(), 4u);
    const std::vector<std::pair<uint16_t, uint8_t>> rate(writes.end() - 4, writes.end());
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {
        {0x30B, static_cast<uint8_t>(c.divisor >> 4)}, {0x30A, static_cast<uint8_t>(c.divisor)}, {0x309, 0}, {0x308, 8}};
    EXPECT_EQ(rate, expected) << c.rate;
  }
}

// The generation is found anew at every opening; a controller name must end
// within 20 characters, else the board counts as an older one.
TEST_F(BoardLink, GenerationAtEachOpening) {
  SimulatedBoard& newer = sim->AddBoard(0x300, BoardGeneration::Newer);
  sim->AddBoard(0x308, BoardGeneration::Older);
  const struct {
    uint16_t base;
    std::string name;
    bool open;
    bool newBoard;
    const char* error;
  } cases[] = {
      {0x300, "L9171N", true, true, ""},
      {0x308, "", true, false, ""},
      // The older board's initialisation fails on a newer board.
      {0x300, "ABCDEFGHIJKLMNOPQRST", false, false, "плата не установлена"},
  };
  for (const auto& c : cases) {
    newer.SetName(c.name);
    auto link = OpenLink(c.base);
    EXPECT_EQ(link->IsOpen(), c.open) << c.base << " " << c.name;
    EXPECT_EQ(link->NewBoard, c.newBoard) << c.base << " " << c.name;
    EXPECT_EQ(link->GetErrorText(), c.error) << c.base << " " << c.name;
    // A newer board found gets the rate on its channel in use.
    if (c.newBoard) {
      EXPECT_EQ(Hex(newer.ControllerCommands(1).back()), "AB 03 FA 0A");
    }
  }
}

// A controller name must end within 20 characters.
TEST_F(BoardLink, BoardNames) {
  SimulatedBoard& newer = sim->AddBoard(0x300, BoardGeneration::Newer);
  sim->AddBoard(0x308, BoardGeneration::Older);
  const struct {
    int32_t port;
    std::string name;
    const char* read;
  } cases[] = {
      {0x302, "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
      {0x306, "ABCDEFGHIJKLMNOPQRST", ""},
      {0x30A, "", ""},  // an older board
  };
  for (const auto& c : cases) {
    newer.SetName(c.name);
    EXPECT_EQ(tp9171::ReadBoardName(c.port), c.read) << c.port;
  }
}

TEST_F(BoardLink, ARateThatCannotBeSet) {
  sim->AddBoard(0x300, BoardGeneration::Older);
  auto link = OpenLink(0x300, 32000000, 1200);
  EXPECT_FALSE(link->IsOpen());
  EXPECT_EQ(link->GetErrorText(), "плата не настраивается");

  // A newer board turns a rate down only when the crystal is too fast for it.
  SimulatedBoard& newer = sim->AddBoard(0x308, BoardGeneration::Newer);
  Ttp9171 service;
  service.SetPortAddr(0x308);
  service.SetChannel(3);
  service.NewBoard = true;
  EXPECT_EQ(service.SetRate(0, 100, 10994000), -1);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(service.SetChannelRate(4800, 10994000), 0);
  EXPECT_EQ(Hex(newer.ControllerCommands(2).back()), "AB 03 FA 0A");
  service.SetChannel(17);
  EXPECT_EQ(service.SetChannelRate(4800, 10994000), -2);
}

// The service link identifies its board on the first channel and sets the
// rate of its own.
TEST_F(BoardLink, ServiceLinkOnANewerBoard) {
  SimulatedBoard& board = sim->AddBoard(0x300, BoardGeneration::Newer);
  Ttp9171 service;
  service.SetChannel(3);
  service.OpenAdapter(true);
  ASSERT_TRUE(service.IsOpen()) << service.GetErrorText();
  EXPECT_TRUE(service.NewBoard);
  EXPECT_EQ(Hex(board.ControllerCommands(0).back()), "AB 07 0A");
  EXPECT_EQ(Hex(board.ControllerCommands(2).back()), "AB 03 FA 0A");
}

// Module frames and text messages travel over a board as over a serial line.
TEST_F(BoardLink, FramesOverBothGenerations) {
  for (BoardGeneration generation : {BoardGeneration::Older, BoardGeneration::Newer}) {
    const uint16_t base = generation == BoardGeneration::Older ? 0x300 : 0x308;
    SimulatedBoard& board = sim->AddBoard(base, generation);
    ModuleEmulator emu(board.Channel(1).DeviceEnd());
    auto direct = std::make_shared<ScriptedModule>("Rk2h-01X");
    direct->On(4, std::string("\x00\xFF\x12", 3));
    emu.Attach(1, direct);
    emu.AttachRouted(5, 3, std::make_shared<ScriptedModule>("Rp2a"));
    auto link = OpenLink(base);
    ASSERT_TRUE(link->IsOpen()) << Name(generation) << " " << link->GetErrorText();

    link->SetAddress(1);
    EXPECT_EQ(link->Identify(), "Rk2h-01X") << Name(generation);
    EXPECT_EQ(link->ResetModule(), 0) << Name(generation);
    link->SetCmdCode(4);
    link->SendBinMsg("\x01");
    EXPECT_EQ(link->RecvBinMsg(), std::string("\x00\xFF\x12", 3)) << Name(generation);
    link->SetLink(5);
    link->SetAddress(3);
    EXPECT_EQ(link->Identify(), "Rp2a") << Name(generation);
    EXPECT_EQ(link->ErrCount, 0) << Name(generation);
    EXPECT_EQ(emu.BadFrames(), 0) << Name(generation);

    // Text messages go out on both; only the older board lets them in.
    link->SendTextMsg("AB");
    EXPECT_EQ(link->GetErrorText(), "") << Name(generation);
    ASSERT_TRUE(emu.WaitTextMessages(1, static_cast<int>(testsupport::kWait.count()))) << Name(generation);
    EXPECT_EQ(emu.TextMessages()[0], "AB");
    emu.SendText("Hi");
    EXPECT_EQ(link->RecvTextMsg(), generation == BoardGeneration::Older ? "Hi" : "") << Name(generation);
    link->Open(false);
  }
}

TEST_F(BoardLink, WithoutPortsNoBoardIsThere) {
  tp9171::SetPortAccess(platform::NullPorts());
  auto link = OpenLink();
  EXPECT_FALSE(link->IsOpen());
  EXPECT_EQ(link->GetErrorText(), "плата не установлена");
}

// Without CAP_SYS_RAWIO the machine's ports are refused: the program runs
// on without them, and a board link says the board is not installed.
void OpenBoardWithoutTheCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) std::_Exit(2);
  data[CAP_TO_INDEX(CAP_SYS_RAWIO)].effective &= ~CAP_TO_MASK(CAP_SYS_RAWIO);
  if (::syscall(SYS_capset, &header, data) != 0) std::_Exit(3);
  std::string refused;
  tp9171::SetPortAccess(platform::OpenBoardPorts(refused));
  Ttp9171 link;
  link.Open(true);
  std::fprintf(stderr, "%s\n%s\n", refused.c_str(), link.GetErrorText().c_str());
  std::_Exit(link.IsOpen() ? 1 : 0);
}

// In a child that gives the capability up. What the refusal advises depends
// on the kernel (BoardPorts.TheAdviceFitsTheError).
TEST(BoardPorts, RefusedWithoutTheCapability) {
  EXPECT_EXIT(OpenBoardWithoutTheCapability(), testing::ExitedWithCode(0),
              "нет доступа к портам плат связи \\(.*\\): .*плата не установлена");
}

#ifdef __x86_64__
// ioperm and the opening of /dev/port fail with the errors given, through a
// seccomp filter of this child process; its refusal text goes to stderr.
void OpenBoardPortsFailing(int iopermError, int openError) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioperm, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(iopermError)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(openError)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    std::_Exit(2);
  std::string refused;
  platform::OpenBoardPorts(refused);
  std::fprintf(stderr, "%s\n", refused.c_str());
  std::_Exit(refused.empty() ? 1 : 0);
}

// The refusal says what would help with the error met: the capability where
// the kernel asks for it, nothing of it where the kernel offers no port
// access at all.
TEST(BoardPorts, TheAdviceFitsTheError) {
  const struct {
    int ioperm, open;
    const char* says;
  } cases[] = {
      {EPERM, EPERM, "нет доступа к портам плат связи \\(Operation not permitted\\): программе нужна возможность CAP_SYS_RAWIO"},
      {ENOSYS, ENOENT,
       "\\(ioperm: Function not implemented; /dev/port: No such file or directory\\): ядро этой машины не даёт "
       "программам прямого доступа к портам, платы связи на ней не работают"},
      {ENOSYS, EACCES,
       "/dev/port: Permission denied\\): программе нужны возможность CAP_SYS_RAWIO и право записи в /dev/port"},
      {ENOSYS, EPERM, "/dev/port: Operation not permitted\\): программе нужна возможность CAP_SYS_RAWIO"},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(OpenBoardPortsFailing(c.ioperm, c.open), testing::ExitedWithCode(0), c.says) << c.ioperm << " " << c.open;
}
#endif

// The boards of an emulated station in another program, reached over its
// socket: frames pass as over the boards themselves, and once that program
// has gone the board reads as missing and its waits end on time.
TEST_F(BoardLink, BoardsOfAnEmulatedStationOverItsSocket) {
  SimulatedBoard& board = sim->AddBoard(0x308, BoardGeneration::Newer);
  ModuleEmulator emu(board.Channel(1).DeviceEnd());
  emu.Attach(4, std::make_shared<ScriptedModule>("Rp8h"));
  const std::string path = env.path("boards.sock");
  auto server = std::make_unique<testsupport::BoardPortServer>(path, sim);
  ::setenv("QEN_BOARD_PORTS", path.c_str(), 1);
  std::string refused = "unset";
  auto remote = platform::OpenBoardPorts(refused);
  ::unsetenv("QEN_BOARD_PORTS");
  EXPECT_EQ(refused, "");
  tp9171::SetPortAccess(remote);
  auto link = OpenLink(0x308);
  ASSERT_TRUE(link->IsOpen()) << link->GetErrorText();
  link->SetAddress(4);
  EXPECT_EQ(link->Identify(), "Rp8h");

  server.reset();
  EXPECT_EQ(remote->PortIn(0x308), 0xFF);
  const long waited = ElapsedMs([&] { remote->Pause(platform::PortIo::Clock::now() + 50ms); });
  EXPECT_GE(waited, 49);
  EXPECT_LT(waited, 1000);
  link->Open(false);

  platform::RemoteBoardPorts(path, refused);
  EXPECT_NE(refused.find("нет связи с эмулятором плат связи " + path), std::string::npos) << refused;
}

// A program serving the boards that stops answering (stopped, hung) holds a
// read no longer than a board's handshake waits. While it owes that reply,
// reads give $FF and nothing is sent to it; once it has given the reply it
// owes, messages and replies are in step again.
TEST(BoardPorts, APeerThatStopsAnsweringHoldsAReadNoLongerThanAHandshake) {
  testsupport::TestEnv env;
  const std::string path = env.path("boards.sock");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::string refused;
  std::shared_ptr<platform::PortIo> remote = platform::RemoteBoardPorts(path, refused);
  ASSERT_EQ(refused, "");
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  const timeval patience{5, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  const auto pending = [peer] {
    int n = 0;
    ::ioctl(peer, FIONREAD, &n);
    return n;
  };

  const long waited = ElapsedMs([&] { EXPECT_EQ(remote->PortIn(0x308), 0xFF); });
  EXPECT_GE(waited, 290);
  EXPECT_LT(waited, 5000);
  EXPECT_EQ(remote->PortIn(0x30A), 0xFF);
  remote->PortOut(0x30A, 7);
  EXPECT_EQ(pending(), 3) << "only the first read was sent";

  // It wakes: the reply it owes comes late, the next one in step.
  char message[3];
  ASSERT_EQ(::read(peer, message, sizeof message), 3);
  EXPECT_EQ(std::string(message, 3), "I\x08\x03");
  ASSERT_EQ(::write(peer, "\x12", 1), 1);
  std::thread answer([peer] {
    char next[3];
    if (::read(peer, next, sizeof next) == 3 && next[1] == '\x0A') (void)!::write(peer, "\x34", 1);
  });
  EXPECT_EQ(remote->PortIn(0x30A), 0x34);
  answer.join();
  remote.reset();
  ::close(peer);
  ::close(listener);
}
