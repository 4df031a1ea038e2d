/*
 * Runs a module line on a background thread. Serve reads bytes from a ByteLine, which is either a
 * pseudo-terminal of its own or a line it is given. Bytes starting with 0xAA go to ReadFrame and
 * bytes starting with 0x1F go to ReadText, which decode and check them; Dispatch then hands each
 * request to a directly attached module or to the hub for routed modules. Reply encodes the
 * answer, lets the module and the filter rewrite it, and may hold it for its wire time; Deliver
 * then puts it on the line with any one-shot fault. State that test threads read sits behind
 * mutex_, and changed_ wakes the Wait methods.
 */
#include "tests/support/ModuleEmulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace testsupport {
namespace {

// Time-out of the sleeping read in AwaitRequest and of each wait for room in PtyLine::Write.
constexpr int kIdleWaitMs = 100;
// A frame or text that stops for this long is dropped.
constexpr int kGapMs = 500;
// A text collects at most this many bytes before its $1A; if the byte after them is not $1A, the
// text is dropped.
constexpr int kTextMax = 300;
// Read returns this once Stop has been called, which ends Serve.
constexpr int kStop = ByteLine::kStop;

// Each byte goes out as two characters, high nibble first, each OR'd with 0x30: 0x5A becomes 0x35
// 0x3A. ReadFrame keeps only the low four bits of each character.
void PutCoded(std::string& out, uint8_t b) {
  out += static_cast<char>(0x30 | (b >> 4));
  out += static_cast<char>(0x30 | (b & 0x0F));
}

// Read as unsigned, so bytes above 0x7F shift and compare as 0..255.
uint8_t Byte(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

}  // namespace

// --- ScriptedModule ---

ScriptedModule& ScriptedModule::On(int cmd, std::string reply) {
  // The fixed reply becomes a handler that ignores the payload, so both overloads share handlers_.
  return On(cmd, [reply = std::move(reply)](const std::string&) -> std::optional<std::string> { return reply; });
}

ScriptedModule& ScriptedModule::On(int cmd, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second On for the same command replaces the first.
  handlers_[cmd] = std::move(handler);
  return *this;
}

std::vector<std::pair<int, std::string>> ScriptedModule::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

// Every command is recorded first. The handler is copied under the lock and called without it, so
// a handler may call On or Received. Without a handler the result is never nullopt: identification
// gets identification_, and every other command gets an empty payload.
std::optional<std::string> ScriptedModule::Answer(int cmd, const std::string& payload) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.emplace_back(cmd, payload);
    auto it = handlers_.find(cmd);
    if (it != handlers_.end()) handler = it->second;
  }
  if (handler) return handler(payload);
  if (cmd == kCmdIdentify) return identification_;
  return std::string();
}

// --- Frame helpers ---

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  // Each byte becomes two upper-case digits, with a blank before every pair except the first.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(c));
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// Characters that are not hexadecimal digits are skipped, and a trailing odd digit is dropped: "AA
// 5" gives the single byte 0xAA.
std::string Unhex(const std::string& hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  return out;
}

// Status 0x08 with an empty payload gives len 1 and checksum 9, so the frame is AA AA 55 30 31 30
// 38 30 39 0A.
std::string EncodeReply(uint8_t status, const std::string& payload) {
  std::string out = "\xAA\xAA\x55";
  // The length counts the status byte and is kept in one byte (modulo 256).
  const uint8_t len = static_cast<uint8_t>(payload.size() + 1);
  unsigned sum = len + status;
  PutCoded(out, len);
  PutCoded(out, status);
  for (unsigned char c : payload) {
    PutCoded(out, c);
    sum += c;
  }
  PutCoded(out, static_cast<uint8_t>(sum));
  out += '\x0A';
  return out;
}

// --- PtyLine ---

namespace {

// A pseudo-terminal: the link opens its terminal, the emulator serves the
// master side. The terminal stays open on this side too, so that the line
// never hangs up when a link closes it.
class PtyLine final : public ByteLine {
 public:
  // Raw mode passes every byte unchanged. The master is non-blocking so Read can try a byte before
  // polling, and the pipe lets Stop break a poll.
  PtyLine() {
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
    char name[128] = {};
    if (::ttyname_r(slave_, name, sizeof name) != 0) throw std::runtime_error("ttyname_r failed");
    device_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  }
  ~PtyLine() override {
    for (int fd : {master_, slave_, wake_[0], wake_[1]}) ::close(fd);
  }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  const std::string& Device() const { return device_; }

  // The deadline is fixed once, so retries after spurious wake-ups do not stretch the wait. A
  // time-out of 0 makes one read attempt and returns -1. The pipe is never drained, so after Stop
  // every Read that finds no byte waiting returns kStop.
  int Read(int timeoutMs) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      uint8_t b = 0;
      if (::read(master_, &b, 1) == 1) return b;
      // Rounding up keeps a remainder under a millisecond as a 1 ms poll rather than a busy poll
      // of 0.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return -1;
      pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      ::poll(p, 2, static_cast<int>(left.count()));
      if (p[1].revents != 0) return kStop;
    }
  }

  // A short write carries on from where it stopped. EAGAIN, EINTR or a zero write waits up to
  // kIdleWaitMs for room and retries, and any other error drops the rest of the bytes.
  void Write(const std::string& bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return;
      } else {
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, kIdleWaitMs);
      }
    }
  }

  void Stop() override {
    const char b = 1;
    (void)!::write(wake_[1], &b, 1);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int wake_[2] = {-1, -1};
  std::string device_;
};

}  // namespace

// --- ModuleEmulator ---

ModuleEmulator::ModuleEmulator() {
  // device_ is set before the thread starts, since Serve runs at once.
  auto pty = std::make_shared<PtyLine>();
  device_ = pty->Device();
  line_ = std::move(pty);
  thread_ = std::thread([this] { Serve(); });
}

// device_ stays empty on a line that is given.
ModuleEmulator::ModuleEmulator(std::shared_ptr<ByteLine> line) : line_(std::move(line)) {
  thread_ = std::thread([this] { Serve(); });
}

ModuleEmulator::~ModuleEmulator() {
  // Without Stop, Serve would keep reading and join would never return.
  line_->Stop();
  thread_.join();
}

void ModuleEmulator::Attach(int address, std::shared_ptr<EmulatedModule> module) {
  std::lock_guard<std::mutex> lock(mutex_);
  direct_[address] = std::move(module);
}

void ModuleEmulator::AttachRouted(int link, int address, std::shared_ptr<EmulatedModule> module) {
  std::lock_guard<std::mutex> lock(mutex_);
  routed_[{link, address}] = std::move(module);
}

void ModuleEmulator::SetReplyFilter(std::function<std::string(const std::string&)> filter) {
  std::lock_guard<std::mutex> lock(mutex_);
  filter_ = std::move(filter);
}

void ModuleEmulator::MisbehaveOnce(int address, TReplyFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  // This replaces an unused fault for the same address. Only a reply from a directly attached
  // module uses it up.
  faults_[address] = fault;
}

std::vector<std::chrono::steady_clock::time_point> ModuleEmulator::Misbehaviours() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return misbehaviours_;
}

void ModuleEmulator::SetLog(std::function<void(const std::string&)> log) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_ = std::move(log);
}

void ModuleEmulator::Send(const std::string& bytes) { line_->Write(bytes); }

void ModuleEmulator::SendText(const std::string& cp1251) {
  unsigned sum = 0;
  for (unsigned char c : cp1251) sum += c;
  // The checksum character is 0x30 plus the low nibble of the byte sum: "AB" sums to 0x83 and
  // gives '3'.
  Send("\x1F\x1F" + cp1251 + static_cast<char>(0x30 | (sum & 0x0F)) + "\x1A");
}

void ModuleEmulator::SetLineRate(int baud) {
  std::lock_guard<std::mutex> lock(mutex_);
  lineRate_ = baud;
}

size_t ModuleEmulator::SentBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

std::chrono::nanoseconds ModuleEmulator::Lateness() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lateness_;
}

std::string ModuleEmulator::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool ModuleEmulator::WaitReceived(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Next and ReadText notify changed_. The result is false if `count` is not reached within
  // timeoutMs.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= count; });
}

void ModuleEmulator::ClearReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
}

std::vector<std::string> ModuleEmulator::TextMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_;
}

bool ModuleEmulator::WaitTextMessages(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return texts_.size() >= count; });
}

int ModuleEmulator::BadFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return badFrames_;
}

int ModuleEmulator::Polls(int link) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = polls_.find(link);
  return it == polls_.end() ? 0 : it->second;
}

void ModuleEmulator::Log(const std::string& line) {
  std::function<void(const std::string&)> log;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    log = log_;
  }
  if (log) log(line);
}

// The next byte from the link; -1 after timeoutMs, kStop when ending.
int ModuleEmulator::Next(int timeoutMs) {
  // Every byte read is appended to received_, whether or not it belongs to a frame.
  const int b = line_->Read(timeoutMs);
  if (b >= 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    received_ += static_cast<char>(b);
    changed_.notify_all();
  }
  return b;
}

// With a line rate set, the emulator watches the line without sleeping for
// a while after each frame, so that a request's time is taken when its first
// byte lands on the line, not when the emulator's thread wakes up (which
// would charge the thread's wake-up to the link); between poll cycles it
// sleeps in the wait as before.
int ModuleEmulator::AwaitRequest() {
  constexpr auto kWatch = std::chrono::milliseconds(20);
  bool timed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    timed = lineRate_ > 0;
  }
  // While the window lasts this spins on zero time-outs. A request arriving then is seen as soon
  // as its first byte lands.
  for (const auto until = std::chrono::steady_clock::now() + kWatch; timed && std::chrono::steady_clock::now() < until;) {
    const int b = Next(0);
    if (b != -1) return b;
  }
  return Next(kIdleWaitMs);
}

void ModuleEmulator::Serve() {
  for (;;) {
    const int b = AwaitRequest();
    // Bytes that start neither a frame nor a text are ignored. A frame's start time is taken just
    // after its first sync byte.
    if (b == kStop) return;
    if (b == 0xAA) ReadFrame(std::chrono::steady_clock::now());
    else if (b == 0x1F) ReadText();
  }
}

void ModuleEmulator::ReadFrame(std::chrono::steady_clock::time_point start) {
  std::string raw = "\xAA";
  auto next = [&] {
    const int b = Next(kGapMs);
    if (b >= 0) raw += static_cast<char>(b);
    return b;
  };
  auto coded = [&] {
    const int a = next();
    if (a < 0) return -1;
    const int c = next();
    if (c < 0) return -1;
    return ((a << 4) & 0xF0) | (c & 0x0F);
  };
  auto bad = [&] {
    std::lock_guard<std::mutex> lock(mutex_);
    ++badFrames_;
  };
  // Extra sync bytes are skipped. Any other byte in place of 0x55 counts as a bad frame, but a
  // time-out there does not.
  int b = next();
  while (b == 0xAA) b = next();
  if (b != 0x55) {
    if (b >= 0) bad();
    return;
  }
  // For example, AA 55 30 31 30 37 30 38 0A is command 7 to address 0: len 1, no payload, checksum
  // 8.
  const int len = coded();
  const int cmd = coded();
  if (len <= 0 || cmd < 0) return bad();
  std::string payload;
  unsigned sum = static_cast<unsigned>(len + cmd);
  // len also counts the command byte, so the payload has len - 1 bytes.
  for (int i = 0; i < len - 1; ++i) {
    const int v = coded();
    if (v < 0) return bad();
    payload += static_cast<char>(v);
    sum += static_cast<unsigned>(v);
  }
  const int got = coded();
  const int end = next();
  Log("<- " + Hex(raw));
  if (got != static_cast<int>(sum & 0xFF) || end != 0x0A) return bad();
  // Reply reads these on the same thread to time the answer.
  requestStart_ = start;
  requestBytes_ = raw.size();
  Dispatch(static_cast<uint8_t>(cmd), payload);
}

void ModuleEmulator::ReadText() {
  int b = Next(kGapMs);
  while (b == 0x1F) b = Next(kGapMs);
  std::string collected;
  for (; b >= 0 && b != 0x1A && static_cast<int>(collected.size()) < kTextMax; b = Next(kGapMs))
    collected += static_cast<char>(b);
  // A time-out or an empty text drops the message. The checksum character is removed without being
  // checked, so a message of just that character is stored as empty text.
  if (b != 0x1A || collected.empty()) return;
  collected.pop_back();  // the checksum character
  Log("<- text " + Hex(collected));
  std::lock_guard<std::mutex> lock(mutex_);
  texts_.push_back(collected);
  changed_.notify_all();
}

void ModuleEmulator::Dispatch(uint8_t cmdByte, const std::string& payload) {
  const int address = cmdByte >> 4;
  const int cmd = cmdByte & 0x0F;
  std::optional<Frame> reply;
  std::shared_ptr<EmulatedModule> module;
  std::optional<TReplyFault> fault;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Address 0 goes to the hub as soon as any routed module exists, even when a module is
    // attached directly at 0.
    if (address == 0 && !routed_.empty()) {
      reply = Hub(cmd, payload);
    } else if (auto it = direct_.find(address); it != direct_.end()) {
      module = it->second;
    }
  }
  if (module) {
    // The module is asked outside the lock. A nullopt answer sends nothing and leaves any pending
    // fault for its next reply.
    if (auto answer = module->Answer(cmd, payload)) reply = Frame{module->Status(), *answer};
  }
  if (!reply) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = faults_.find(address); module && it != faults_.end()) {
      fault = it->second;
      faults_.erase(it);
    }
  }
  Reply(reply->status, reply->payload, module.get(), fault);
}

// Called with mutex_ held: the hub's answer to a routed frame or a poll.
std::optional<ModuleEmulator::Frame> ModuleEmulator::Hub(int cmd, const std::string& payload) {
  // The payload is [link, unused byte, inner length, inner command byte, inner payload..., inner
  // checksum]. The inner checksum is the low byte of the sum of the inner bytes before it. Link 3
  // with inner 01 27 28 is command 7 to address 2.
  if (cmd == 1 && payload.size() >= 4) {
    const int link = Byte(payload, 0);
    const std::string inner = payload.substr(2);
    const size_t innerLen = Byte(inner, 0);
    bool ok = innerLen >= 1 && inner.size() == innerLen + 2;
    unsigned sum = 0;
    for (size_t i = 0; ok && i + 1 < inner.size(); ++i) sum += Byte(inner, i);
    ok = ok && static_cast<uint8_t>(sum) == Byte(inner, inner.size() - 1);
    if (ok) {
      auto it = routed_.find({link, Byte(inner, 1) >> 4});
      if (it != routed_.end()) {
        EmulatedModule& module = *it->second;
        // The routed module is asked with mutex_ held. Its answer waits as [size + 1, status,
        // payload], and a new answer replaces one not yet polled.
        if (auto answer = module.Answer(Byte(inner, 1) & 0x0F, inner.substr(2, innerLen - 1)))
          pending_[link] = std::string{static_cast<char>(answer->size() + 1), static_cast<char>(module.Status())} + *answer;
      }
    }
    // The hub acknowledges at once, with no payload: status kStatusOnLine if the inner frame is
    // well formed, else 0. This holds even when no module sits at that link and address.
    return Frame{static_cast<uint8_t>(ok ? kStatusOnLine : 0), ""};
  }
  if (cmd == 2 && payload.size() == 1) {
    const int link = Byte(payload, 0);
    ++polls_[link];
    auto it = pending_.find(link);
    // The poll is counted either way. It is answered with the pending reply once, and with [0]
    // otherwise.
    if (it == pending_.end()) return Frame{kStatusOnLine, std::string(1, '\0')};
    Frame reply{kStatusOnLine, it->second};
    pending_.erase(it);
    return reply;
  }
  // Other hub commands get no reply.
  return std::nullopt;
}

void ModuleEmulator::Reply(uint8_t status, const std::string& payload, EmulatedModule* module,
                           std::optional<TReplyFault> fault) {
  std::string frame = EncodeReply(status, payload);
  if (module != nullptr) frame = module->OnTheWire(std::move(frame));
  std::function<std::string(const std::string&)> filter;
  int rate = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    filter = filter_;
    rate = lineRate_;
  }
  // A filter that returns an empty string makes Send write nothing.
  if (filter) frame = filter(frame);
  Log("-> " + Hex(frame));
  std::chrono::nanoseconds late{0};
  if (rate > 0) {
    // A 9-byte request and a 10-byte reply at 9600 baud take 19 × 10 / 9600 s, so the reply is
    // held until about 19.8 ms after the request's first byte.
    const auto wire = std::chrono::nanoseconds((requestBytes_ + frame.size()) * 10 * 1000000000 / static_cast<size_t>(rate));
    late = HoldUntil(requestStart_ + wire);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_ += frame.size();
    lateness_ += late;
  }
  Deliver(frame, fault);
}

void ModuleEmulator::Deliver(const std::string& frame, std::optional<TReplyFault> fault) {
  // Noise after a frame: a stray sync byte and characters of no frame.
  static const std::string kStray("\x00\xFF\x3A\xAA\x0D\x35", 6);
  // Only faulty replies are recorded in misbehaviours_, each after its last copy is sent.
  if (!fault) return Send(frame);
  switch (*fault) {
    case TReplyFault::Twice:
      Send(frame);
      std::this_thread::sleep_for(kRepeatGap);
      Send(frame);
      break;
    case TReplyFault::Late:
      std::this_thread::sleep_for(kLateBy);
      Send(frame);
      break;
    case TReplyFault::Stray:
      Send(frame + kStray);
      break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  misbehaviours_.push_back(std::chrono::steady_clock::now());
}

// A sleep ends some tens of microseconds after its time, far more on a busy
// machine: the thread sleeps until shortly before `due` and watches the
// clock for the rest.
std::chrono::nanoseconds ModuleEmulator::HoldUntil(std::chrono::steady_clock::time_point due) {
  constexpr auto kWakeUp = std::chrono::microseconds(500);
  // If `due` has already passed, the sleep returns at once. Since the loop runs until now >= due,
  // the lateness returned is never negative.
  std::this_thread::sleep_until(due - kWakeUp);
  auto now = std::chrono::steady_clock::now();
  while (now < due) now = std::chrono::steady_clock::now();
  return now - due;
}

}  // namespace testsupport
