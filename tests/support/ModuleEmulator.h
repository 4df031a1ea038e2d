#pragma once
// The module line on the far side of a link: the emulator decodes every
// frame a link sends, exactly as a module would (sync bytes, coded bytes,
// checksum, terminator), and answers for the modules attached to it. The
// line is a pseudo-terminal (a link opens it as its COM port) or any other
// byte stream, such as a channel of a simulated link board.
// A frame with a wrong checksum or to an address where no module sits gets
// no answer, as on a real line.
//
// Modules are small plug-ins (EmulatedModule): a status byte and a reply
// payload per command. ScriptedModule covers identification and fixed or
// computed payloads; a driver's model adds its own subclass or script.
//
// A hub sits at address 0 once a routed module is attached: command 1
// carries a frame to the module at Link n behind the hub and is acknowledged
// at once; command 2 polls Link n and is answered with the payload
// [L, module status, module payload...] (L = payload length + 1) once the
// module has answered, else with [0].
//
// Text messages ($1F $1F text checksum $1A) sent by a link are collected;
// Send() puts any bytes on the line, SetReplyFilter() rewrites replies to
// make them corrupt, late or absent, MisbehaveOnce() makes one module's next
// reply come twice, late, or with noise after it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ByteLine.h"

namespace testsupport {

constexpr uint8_t kStatusOnLine = 0x08;
constexpr int kCmdReset = 0;
constexpr int kCmdIdentify = 7;

class EmulatedModule {
 public:
  virtual ~EmulatedModule() = default;
  // STATUS byte of the replies; bit 3 set means the module is on the line.
  virtual uint8_t Status() const { return kStatusOnLine; }
  // Reply payload for the command and its payload; nullopt: no reply.
  virtual std::optional<std::string> Answer(int cmd, const std::string& payload) = 0;
  // The encoded reply frame to the last Answer as it goes on the line; a
  // module with a fault garbles it.
  virtual std::string OnTheWire(std::string frame) { return frame; }
};

// A module given by its identification (the reply to command 7), its status
// and the payload it answers to each command; reset and unscripted commands
// get an empty payload.
class ScriptedModule : public EmulatedModule {
 public:
  using Handler = std::function<std::optional<std::string>(const std::string& payload)>;

  explicit ScriptedModule(std::string identification, uint8_t status = kStatusOnLine)
      : identification_(std::move(identification)), status_(status) {}

  ScriptedModule& On(int cmd, std::string reply);
  ScriptedModule& On(int cmd, Handler handler);
  // Commands the module has received, in order, with their payloads.
  std::vector<std::pair<int, std::string>> Received() const;

  uint8_t Status() const override { return status_; }
  std::optional<std::string> Answer(int cmd, const std::string& payload) override;

 private:
  std::string identification_;
  uint8_t status_;
  std::map<int, Handler> handlers_;
  mutable std::mutex mutex_;
  std::vector<std::pair<int, std::string>> received_;
};

class ModuleEmulator {
 public:
  // On a pseudo-terminal of its own.
  ModuleEmulator();
  // On `line`, the device's end of a line.
  explicit ModuleEmulator(std::shared_ptr<ByteLine> line);
  ~ModuleEmulator();
  ModuleEmulator(const ModuleEmulator&) = delete;
  ModuleEmulator& operator=(const ModuleEmulator&) = delete;

  // The terminal a link opens (set QEN_COMn to it); empty on another line.
  const std::string& Device() const { return device_; }

  void Attach(int address, std::shared_ptr<EmulatedModule> module);
  void AttachRouted(int link, int address, std::shared_ptr<EmulatedModule> module);

  // How one reply can go wrong on its way: given twice, 5 ms apart (a
  // converter that repeats a frame), 350 ms late (a module that answers just
  // after the link's byte time-out), or followed by stray bytes (noise).
  enum class TReplyFault { Twice, Late, Stray };
  static constexpr std::chrono::milliseconds kRepeatGap{5};
  static constexpr std::chrono::milliseconds kLateBy{350};
  // The next reply of the module at `address` goes wrong so, once.
  void MisbehaveOnce(int address, TReplyFault fault);
  // The moments the replies that went wrong so far were on the line.
  std::vector<std::chrono::steady_clock::time_point> Misbehaviours() const;

  // Every reply frame, as encoded, passes through the filter; what it
  // returns goes on the line (empty: silence). Null removes the filter.
  void SetReplyFilter(std::function<std::string(const std::string& frame)> filter);
  // Holds each reply until the wire time of its request and itself at `baud`
  // (ten bits a byte) has passed since the request's first byte came, as on
  // a real line; 0 (the default) answers at once.
  void SetLineRate(int baud);
  // Bytes of the replies sent so far, each counted before it goes on the
  // line: once a link has a reply, its bytes are in.
  size_t SentBytes() const;
  // How late the held replies went on the line past their wire time, all
  // together: the emulator's own delay (its thread waking up), which a
  // measurement of a link leaves out.
  std::chrono::nanoseconds Lateness() const;

  // Writes raw bytes to the link, and a text message in Windows-1251 bytes.
  void Send(const std::string& bytes);
  void SendText(const std::string& cp1251);

  // Everything received so far; WaitReceived waits until `count` bytes came.
  std::string Received() const;
  bool WaitReceived(size_t count, int timeoutMs) const;
  void ClearReceived();
  std::vector<std::string> TextMessages() const;
  bool WaitTextMessages(size_t count, int timeoutMs) const;
  // Frames decoded with a wrong checksum or layout.
  int BadFrames() const;
  // Polls of the hub for `link`.
  int Polls(int link) const;

  // A line per frame received and sent, for manual runs.
  void SetLog(std::function<void(const std::string&)> log);

 private:
  void Serve();
  int AwaitRequest();
  int Next(int timeoutMs);
  void ReadFrame(std::chrono::steady_clock::time_point start);
  void ReadText();
  struct Frame {
    uint8_t status;
    std::string payload;
  };
  void Dispatch(uint8_t cmdByte, const std::string& payload);
  std::optional<Frame> Hub(int cmd, const std::string& payload);
  void Reply(uint8_t status, const std::string& payload, EmulatedModule* module = nullptr,
             std::optional<TReplyFault> fault = std::nullopt);
  // Puts a reply frame on the line, as `fault` (if any) garbles its way.
  void Deliver(const std::string& frame, std::optional<TReplyFault> fault);
  // Waits until `due`; how late it returned.
  static std::chrono::nanoseconds HoldUntil(std::chrono::steady_clock::time_point due);
  void Log(const std::string& line);

  std::shared_ptr<ByteLine> line_;
  std::string device_;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string received_;
  std::vector<std::string> texts_;
  int badFrames_ = 0;
  std::map<int, std::shared_ptr<EmulatedModule>> direct_;
  std::map<std::pair<int, int>, std::shared_ptr<EmulatedModule>> routed_;
  std::map<int, std::string> pending_;  // hub poll replies waiting per Link
  std::map<int, int> polls_;
  std::map<int, TReplyFault> faults_;  // the next reply's, by address
  std::vector<std::chrono::steady_clock::time_point> misbehaviours_;
  std::function<std::string(const std::string&)> filter_;
  std::function<void(const std::string&)> log_;
  int lineRate_ = 0;
  size_t sent_ = 0;
  std::chrono::nanoseconds lateness_{0};
  // The request being answered (emulator thread only).
  std::chrono::steady_clock::time_point requestStart_;
  size_t requestBytes_ = 0;
};

// Bytes as upper-case hexadecimal pairs separated by blanks ("AA AA 55").
std::string Hex(const std::string& bytes);
// Hexadecimal pairs ("AA AA 55 ...", blanks optional) back to bytes.
std::string Unhex(const std::string& hex);
// A module reply frame as a module encodes it.
std::string EncodeReply(uint8_t status, const std::string& payload);

}  // namespace testsupport
