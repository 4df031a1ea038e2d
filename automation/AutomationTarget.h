#pragma once
// What a program's window gives its automation server: the text commands it
// serves, and its one hook for automation events. Neither needs Qt.
#include <functional>
#include <string>
#include <utility>

namespace platform {

// The longest command the automation interface takes, in characters: no
// client of a station sends one near it (the largest, a block of calibration
// points, is a few thousand). A longer one is refused unread, so that no
// call can hold up the program for the others.
inline constexpr int kMaxCommandChars = 65536;

// The text commands of the automation interface, served by the window. Text
// is UTF-8 and arrives with every character that Windows-1251 lacks already
// replaced by "?". An exception becomes the call's D-Bus error, carrying its
// message.
struct AutomationTarget {
  virtual ~AutomationTarget() = default;
  virtual std::string GetStrData(const std::string& cmd) = 0;
  virtual std::string SetStrData(const std::string& cmd) = 0;
  // A line for the program's own record of what its automation server met:
  // a call refused before it reached the program (a command longer than
  // kMaxCommandChars, a message larger than any call), the session bus gone.
  virtual void AutomationNotice(const std::string& line) { (void)line; }
};

// The window's one hook for automation events (its OnAutoRefresh). The
// automation object created last takes it over; the release of any object
// clears it, after which codes handed over go nowhere until another object
// is created.
class AutoRefreshHook {
 public:
  using Handler = std::function<void(int code)>;

  void TakeOver(Handler handler) { handler_ = std::move(handler); }
  void Clear() { handler_ = nullptr; }
  bool IsSet() const { return static_cast<bool>(handler_); }

  // The window hands over one refresh code.
  void Fire(int code) const {
    if (handler_) handler_(code);
  }

 private:
  Handler handler_;
};

}  // namespace platform
