// What reaches a program from outside before any of its files: the
// command-line switches with the first steps of the program body, and the
// socket of an emulated station's link boards.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/AutomationClass.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/PortIo.h"
#include "platform/Registration.h"
#include "platform/ServerProgram.h"
#include "platform/Switches.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// All the NUL-separated pieces of an input, at most `most`.
std::vector<std::string> Pieces(const uint8_t* data, std::size_t size, std::size_t most) {
  std::vector<std::string> pieces;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= in.size() && pieces.size() < most;) {
    const std::size_t end = std::min(in.find('\0', start), in.size());
    pieces.emplace_back(in.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The words the bus makes of an Exec value: the key-file escapes undone
// ("\s", "\n", "\t", "\r", "\\"), then split as a shell splits, with quotes;
// nothing when either step meets what it refuses.
std::optional<std::vector<std::string>> ExecWords(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case 's': text += ' '; break;
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case '\\': text += '\\'; break;
      default: return std::nullopt;
    }
  }
  std::vector<std::string> words;
  std::optional<std::string> word;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (word) words.push_back(*word);
      word.reset();
    } else if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return std::nullopt;
      word = word.value_or("") + text.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      std::string quoted;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && std::strchr("$`\"\\\n", text[i + 1]) != nullptr) ++i;
        quoted += text[i];
      }
      if (i == text.size()) return std::nullopt;
      word = word.value_or("") + quoted;
    } else if (c == '\\') {
      if (++i == text.size()) return std::nullopt;
      word = word.value_or("") + text[i];
    } else {
      word = word.value_or("") + c;
    }
  }
  if (word) words.push_back(*word);
  return words;
}

// The activation file of a program path: refused (empty) only for a path it
// cannot carry; otherwise three lines whose Exec line the bus reads back as
// that path and "/AUTOMATION".
void CheckActivationText(const std::string& path) {
  const std::string text = platform::ActivationFileText(platform::kAutoQen.BusName(), path);
  if (text.empty()) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    Check(path.empty() || path.find_first_of("\r\n") != std::string::npos || QString::fromUtf8(bytes).toUtf8() != bytes,
          "a program path refused that the file could carry");
    return;
  }
  const std::string head = "[D-BUS Service]\nName=Qen.AutoQen\nExec=";
  Check(text.compare(0, head.size(), head) == 0 && text.back() == '\n', "an activation file of another shape");
  const std::string exec = text.substr(head.size(), text.size() - head.size() - 1);
  Check(exec.find('\n') == std::string::npos, "a program path that adds lines to the activation file");
  const std::optional<std::vector<std::string>> words = ExecWords(exec);
  Check(words.has_value(), "an Exec line the bus cannot read");
  Check(*words == std::vector<std::string>{path, "/AUTOMATION"}, "an Exec line that starts another program");
}

}  // namespace

int Switches(const uint8_t* data, std::size_t size) {
  Sandbox();
  ClearSandbox();
  const std::vector<std::string> pieces = Pieces(data, size, 17);
  CheckActivationText(pieces[0]);

  // The rest are the arguments of a start, after the program's name.
  std::vector<const char*> argv{"Qen"};
  for (std::size_t i = 1; i < pieces.size(); ++i) argv.push_back(pieces[i].c_str());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  const platform::StartMode mode = platform::ParseStartMode(argc, argv.data());
  const std::string service = platform::ActivationFilePath(platform::kAutoQen.BusName());
  platform::ForceDirectories(platform::ActivationFolder());
  platform::WriteFileWhole(service, "there before");
  const fs::path before = fs::current_path();
  {
    platform::ServerProgram program(platform::kAutoQen);
    const bool goesOn = program.Start(argc, argv.data());
    Check(program.Mode() == mode, "the program body reads other switches than the parser");
    Check(goesOn == (mode == platform::StartMode::Standalone || mode == platform::StartMode::Automation),
          "a start that goes on to its window or not, against its switches");
    Check(program.ExitCode() == 0, "a start in a writable folder fails");
    const bool present = fs::exists(service);
    if (mode == platform::StartMode::Unregister) {
      Check(!present, "an unregistering start leaves the activation file");
    } else {
      Check(present && ReadAll(service) == platform::ActivationFileText(platform::kAutoQen.BusName(),
                                                                         platform::OwnProgramPath()),
            "a start that does not register the program");
    }
    if (goesOn) Check(fs::equivalent(fs::current_path(), platform::QenRoot()), "a start that works outside its root");
  }
  fs::current_path(before);
  return 0;
}

namespace {

// A listening socket in the sandbox that the port access connects to.
class TBoardSocket {
 public:
  TBoardSocket() {
    path_ = Sandbox() + "/boards.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    Check(path_.size() < sizeof address.sun_path, "no socket for the boards: its path is too long");
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    ::unlink(path_.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(listen_, 1) == 0,
          "no socket for the boards");
  }
  ~TBoardSocket() {
    ::close(listen_);
    ::unlink(path_.c_str());
  }
  TBoardSocket(const TBoardSocket&) = delete;
  TBoardSocket& operator=(const TBoardSocket&) = delete;

  const std::string& Path() const { return path_; }
  // The far end of the connection made meanwhile.
  int Accept() const { return ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }

 private:
  std::string path_;
  int listen_ = -1;
};

}  // namespace

// The first part is what the program does with the ports, four bytes a step
// (kind, port low and high byte, value): reads, writes and pauses of up to
// 255 us; the second part is all the emulator answers. The program must
// speak the protocol of PortIo.h exactly: each step one message of its kind,
// each read and pause taking one byte of the answers, and once the answers
// have ended (the emulator gone) every read $FF and no message more.
int BoardSocket(const uint8_t* data, std::size_t size) {
  Sandbox();
  const std::vector<std::string> parts = Parts(data, size, 2);
  const std::string& steps = parts[0];
  // What fits the socket's buffer, so that one thread plays both sides.
  const std::string answers = parts[1].substr(0, 4096);
  TBoardSocket socket;
  std::string refused;
  const std::shared_ptr<platform::PortIo> ports = platform::RemoteBoardPorts(socket.Path(), refused);
  Check(refused.empty(), "the socket of the boards is refused");
  const int far = socket.Accept();
  Check(far >= 0, "no connection to the socket of the boards");
  Check(::send(far, answers.data(), answers.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(answers.size()) &&
            ::shutdown(far, SHUT_WR) == 0,
        "the answers do not fit the socket");

  // The messages the steps must send: kind and fields (a pause's wait is
  // whatever is left of it, checked only against what was asked).
  std::vector<std::string> expected;
  std::size_t next = 0;
  bool gone = false;
  const auto answered = [&] {
    const bool there = !gone && next < answers.size();
    if (there) ++next;
    else gone = true;
    return there;
  };
  // What the program sent, taken after every step: many small messages
  // would fill the socket's buffer and hold the program up.
  std::string sent;
  const auto take = [&] {
    char buf[4096];
    for (ssize_t n; (n = ::recv(far, buf, sizeof buf, 0)) > 0;) sent.append(buf, static_cast<std::size_t>(n));
  };
  for (std::size_t at = 0; at + 4 <= steps.size(); at += 4, take()) {
    const std::string portBytes = steps.substr(at + 1, 2);
    const auto port = static_cast<uint16_t>(static_cast<uint8_t>(portBytes[0]) | static_cast<uint8_t>(portBytes[1]) << 8);
    const auto value = static_cast<uint8_t>(steps[at + 3]);
    switch (static_cast<uint8_t>(steps[at]) % 3) {
      case 0: {
        if (!gone) expected.push_back(platform::remoteports::kIn + portBytes);
        const uint8_t read = ports->PortIn(port);
        const std::size_t answer = next;
        Check(read == (answered() ? static_cast<uint8_t>(answers[answer]) : 0xFF), "a read gives another byte than the answer");
        break;
      }
      case 1:
        if (!gone) expected.push_back(platform::remoteports::kOut + portBytes + static_cast<char>(value));
        ports->PortOut(port, value);
        break;
      default:
        if (!gone) expected.emplace_back(1, platform::remoteports::kPause);
        ports->Pause(platform::PortIo::Clock::now() + std::chrono::microseconds(value));
        answered();
        break;
    }
  }
  take();
  ::close(far);
  std::size_t at = 0;
  for (const std::string& message : expected) {
    Check(at < sent.size() && sent[at] == message[0], "the program sent another message than its step");
    if (message[0] == platform::remoteports::kPause) {
      uint32_t us = 0;
      Check(at + 5 <= sent.size(), "a pause without its wait");
      std::memcpy(&us, sent.data() + at + 1, 4);
      Check(us <= 255, "a pause longer than asked");
      at += 5;
    } else {
      Check(sent.compare(at, message.size(), message) == 0, "a message with other fields than its step");
      at += message.size();
    }
  }
  Check(at == sent.size(), "the program sent more than its steps");
  return 0;
}

}  // namespace fuzz
