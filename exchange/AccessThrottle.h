#pragma once
// Guesses of an access code are slowed down: after a failed check the next
// one is refused unchecked until a delay has passed, a delay that doubles
// with every failure in a row (1 s, 2 s, 4 s ... at most 64 s) and starts
// again after a success. Nothing waits: a check made too early is simply
// refused, so neither the window nor the module line ever stops for it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

class TAccessThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kFirstDelay{1};
  static constexpr std::chrono::seconds kLongestDelay{64};

  // The time of the next check that may run; `now` is the clock (tests set
  // their own).
  explicit TAccessThrottle(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}

  void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  // How long a check must still wait; zero when it may run now.
  std::chrono::milliseconds Wait() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_ - now_());
    return std::max(left, std::chrono::milliseconds(0));
  }
  int32_t Failures() const { return failures_; }

  void Failed() {
    ++failures_;
    const auto delay = std::min<std::chrono::seconds>(kFirstDelay * (1LL << std::min(failures_ - 1, 6)), kLongestDelay);
    next_ = now_() + delay;
  }
  void Succeeded() {
    failures_ = 0;
    next_ = {};
  }

 private:
  std::function<Clock::time_point()> now_;
  Clock::time_point next_{};
  int32_t failures_ = 0;
};
