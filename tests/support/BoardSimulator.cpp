#include "tests/support/BoardSimulator.h"

#include <algorithm>

namespace testsupport {
namespace {

using Clock = platform::PortIo::Clock;

constexpr int kChannels = 4;
constexpr uint8_t kNoByteNibble = 8;
// Newer board: status bits and the controller's command bytes.
constexpr uint8_t kNotReady = 0x40;
constexpr uint8_t kNothingWaiting = 0x80;
constexpr uint8_t kEscape = 0xAB;
constexpr uint8_t kEnd = 0x0A;
constexpr uint8_t kCmdSetRate = 3;
constexpr uint8_t kCmdIdentify = 7;

}  // namespace

// --- BoardChannel ---

class BoardChannel::End final : public ByteLine {
 public:
  End(std::shared_ptr<BoardSimulator> sim, BoardChannel& channel) : sim_(std::move(sim)), channel_(channel) {}

  int Read(int timeoutMs) override {
    std::unique_lock<std::mutex> lock(sim_->mutex_);
    const bool any = sim_->fromPc_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                            [&] { return stopped_ || !channel_.toDevice_.empty(); });
    if (stopped_) return kStop;
    if (!any) return -1;
    const uint8_t b = channel_.toDevice_.front();
    channel_.toDevice_.pop_front();
    return b;
  }

  void Write(const std::string& bytes) override { channel_.Send(bytes); }

  void Stop() override {
    std::lock_guard<std::mutex> lock(sim_->mutex_);
    stopped_ = true;
    sim_->fromPc_.notify_all();
  }

 private:
  std::shared_ptr<BoardSimulator> sim_;
  BoardChannel& channel_;
  bool stopped_ = false;
};

std::shared_ptr<ByteLine> BoardChannel::DeviceEnd() { return std::make_shared<End>(sim_.shared_from_this(), *this); }

void BoardChannel::Send(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  toPc_.insert(toPc_.end(), bytes.begin(), bytes.end());
  sim_.Changed();
}

std::string BoardChannel::Received() const {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  return received_;
}

bool BoardChannel::WaitReceived(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(sim_.mutex_);
  return sim_.fromPc_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= count; });
}

void BoardChannel::ClearReceived() {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  received_.clear();
}

size_t BoardChannel::Unread() const {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  return toPc_.size();
}

int BoardChannel::Resets() const {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  return resets_;
}

void BoardChannel::FromPc(uint8_t b) {
  received_ += static_cast<char>(b);
  toDevice_.push_back(b);
  sim_.fromPc_.notify_all();
}

void BoardChannel::Reset() {
  toPc_.clear();
  ++resets_;
}

// --- SimulatedBoard ---

SimulatedBoard::SimulatedBoard(BoardSimulator& sim, uint16_t base, BoardGeneration generation)
    : sim_(sim), base_(base), generation_(generation) {
  for (int k = 0; k < kChannels; ++k) channels_.push_back(std::unique_ptr<BoardChannel>(new BoardChannel(sim)));
}

void SimulatedBoard::SetName(std::string name) {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  name_ = std::move(name);
}

void SimulatedBoard::SetBusy(bool busy) {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  busy_ = busy;
  sim_.Changed();
}

void SimulatedBoard::SetUnstableUntil(Clock::time_point until) {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  unstableUntil_ = until;
  sim_.Changed();
}

std::vector<uint8_t> SimulatedBoard::Commands() const {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  return commandLog_;
}

int SimulatedBoard::Divisor() const {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  return divisor_;
}

std::vector<std::string> SimulatedBoard::ControllerCommands(int k) const {
  std::lock_guard<std::mutex> lock(sim_.mutex_);
  return channels_.at(static_cast<size_t>(k))->commands_;
}

uint8_t SimulatedBoard::In(int offset) {
  if (generation_ == BoardGeneration::Newer) {
    BoardChannel& channel = *channels_[static_cast<size_t>(offset / 2)];
    if (offset % 2 == 0) return static_cast<uint8_t>((busy_ ? kNotReady : 0) | (channel.toPc_.empty() ? kNothingWaiting : 0));
    if (channel.toPc_.empty()) return 0xFF;
    const uint8_t b = channel.toPc_.front();
    channel.toPc_.pop_front();
    sim_.Changed();
    return b;
  }
  switch (offset) {
    case 0: return static_cast<uint8_t>(echo_ << 4);
    case 1: {
      uint8_t nibble = noByte_;
      if (Clock::now() < unstableUntil_) nibble ^= (flicker_ ^= 1);
      return static_cast<uint8_t>(nibble << 4);
    }
    case 2: return static_cast<uint8_t>(byte_ << 4);
    default: return static_cast<uint8_t>(byte_ & 0xF0);
  }
}

void SimulatedBoard::Out(int offset, uint8_t value) {
  if (generation_ == BoardGeneration::Newer) {
    // Bytes written to the data port go nowhere; a busy controller drops what it is given.
    if (offset % 2 == 0 && !busy_) ToController(*channels_[static_cast<size_t>(offset / 2)], value);
    return;
  }
  written_[offset] = value;
  if (offset != 0) return;
  commandLog_.push_back(value);
  if (lastCommand_ == value) return;
  lastCommand_ = value;
  Run(value);
}

// The older board's command, on the line of P+1 with the data nibbles of P+3, P+2.
void SimulatedBoard::Run(uint8_t command) {
  BoardChannel& channel = *channels_[written_[1] & 3];
  const uint8_t data = static_cast<uint8_t>(((written_[3] & 0x0F) << 4) | (written_[2] & 0x0F));
  noByte_ = 0;
  switch (command) {
    case 2: channel.Reset(); break;
    case 4:
    case 6: channel.FromPc(data); break;
    case 5:
    case 7:
      if (channel.toPc_.empty()) {
        noByte_ = kNoByteNibble;
      } else {
        byte_ = channel.toPc_.front();
        channel.toPc_.pop_front();
      }
      break;
    case 8: divisor_ = data == 0 ? 256 : data; break;
    default: break;
  }
  echo_ = command & 0x0F;
}

void SimulatedBoard::ToController(BoardChannel& channel, uint8_t b) {
  using C = BoardChannel::Controller;
  switch (channel.controller_) {
    case C::Data:
      if (b == kEscape) {
        channel.controller_ = C::Command;
        channel.command_.assign(1, static_cast<char>(b));
      } else {
        channel.FromPc(b);
      }
      return;
    case C::Command:
      channel.controller_ = b == kCmdSetRate ? C::Parameter : C::End;
      break;
    case C::Parameter:
      channel.controller_ = C::End;
      break;
    case C::End:
      channel.controller_ = C::Data;
      // Anything but the end byte drops the command.
      if (b != kEnd) return;
      channel.command_ += static_cast<char>(b);
      channel.commands_.push_back(channel.command_);
      if (static_cast<uint8_t>(channel.command_[1]) == kCmdIdentify) {
        channel.toPc_.push_back(kEscape);
        channel.toPc_.insert(channel.toPc_.end(), name_.begin(), name_.end());
        channel.toPc_.push_back(kEnd);
      }
      return;
  }
  channel.command_ += static_cast<char>(b);
}

// --- BoardSimulator ---

SimulatedBoard& BoardSimulator::AddBoard(uint16_t base, BoardGeneration generation) {
  std::lock_guard<std::mutex> lock(mutex_);
  boards_.push_back(std::unique_ptr<SimulatedBoard>(new SimulatedBoard(*this, base, generation)));
  return *boards_.back();
}

SimulatedBoard* BoardSimulator::BoardAt(uint16_t port) {
  for (auto& board : boards_)
    if (port >= board->Base() && port < board->Base() + board->Span()) return board.get();
  return nullptr;
}

uint8_t BoardSimulator::PortIn(uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_ = version_;
  SimulatedBoard* board = BoardAt(port);
  return board != nullptr ? board->In(port - board->Base()) : 0xFF;
}

void BoardSimulator::PortOut(uint16_t port, uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (SimulatedBoard* board = BoardAt(port)) board->Out(port - board->Base(), value);
  Changed();
}

void BoardSimulator::Pause(Clock::time_point until) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Flickering status nibbles settle by time, not by an event.
  for (const auto& board : boards_)
    if (board->unstableUntil_ > Clock::now()) until = std::min(until, board->unstableUntil_);
  changed_.wait_until(lock, until, [&] { return version_ != seen_; });
}

void BoardSimulator::Changed() {
  ++version_;
  changed_.notify_all();
}

// --- RecordingPorts ---

uint8_t RecordingPorts::PortIn(uint16_t port) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++ins_;
  }
  return ports_->PortIn(port);
}

void RecordingPorts::PortOut(uint16_t port, uint8_t value) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++outs_;
    if (keepWrites_) writes_.emplace_back(port, value);
  }
  ports_->PortOut(port, value);
}

uint64_t RecordingPorts::Ins() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ins_;
}

uint64_t RecordingPorts::Outs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outs_;
}

std::vector<std::pair<uint16_t, uint8_t>> RecordingPorts::Writes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

void RecordingPorts::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  ins_ = outs_ = 0;
  writes_.clear();
}

}  // namespace testsupport
