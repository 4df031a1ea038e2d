#pragma once
// The driver base of every measuring module of the module line: what each
// module has (its number, its place on the links, its online and enabled
// flags, the identification reply, two limits and the status code of the
// last operation) and its opening. Family classes add the exchanges of one
// kind of module, model classes their description and constructor values.
// Plain classes: no virtual operations; each model unit holds its own type.
//
// The per-model unit pattern (the module list of a model, its configuration
// file, data file and answer lines) is ModelUnit.h.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

class Ttp9171;

// Status code of a module (GetStatus).
enum TModuleStatus : int32_t {
  stOk = 0,          // last operation succeeded
  stDisabled = 1,    // not enabled
  stNoBoard = 2,     // Open with Board 0
  stLinkClosed = 3,  // no link for the module, or its link is not open
  stOffline = 4,     // the module did not identify itself
  stFailed = 5,      // an exchange with the module failed
  stHighLimit = 7,   // SetHighLimit refused its value
  stLowLimit = 8,    // SetLowLimit refused its value
  stOutOfRange = 9,  // another setter refused its value
};

// The result of a module write that refused its values (leaving status 9)
// rather than send what the module cannot take.
constexpr int32_t kWriteRefused = -9;
// The status a module keeps after such a write: 9 refused, 5 failed (any
// other negative result), else 0.
inline int32_t StatusOfWrite(int32_t result) {
  return result == kWriteRefused ? stOutOfRange : result < 0 ? stFailed : stOk;
}

class TtpRxxx {
 public:
  TtpRxxx() = default;

  int32_t GetNumber() const { return Number; }
  void SetNumber(int32_t n) { Number = n; }
  const std::string& GetDescription() const { return Description; }
  void SetDescription(const std::string& text) { Description = text; }
  int32_t GetBoard() const { return Board; }
  void SetBoard(int32_t n);    // 1..4
  int32_t GetCom() const { return Com; }
  void SetCom(int32_t n);      // 1..20
  int32_t GetLink() const { return Link; }
  void SetLink(int32_t n);     // 1..23
  bool GetOnLine() const { return OnLine; }
  int32_t GetChannel() const { return Channel; }
  void SetChannel(int32_t n);  // 1..4
  int32_t GetAddress() const { return Address; }
  void SetAddress(int32_t n);  // 1..14
  bool GetEnabled() const { return Enabled; }
  void SetEnabled(bool on) { Enabled = on; }
  const std::string& GetReply() const { return Reply; }
  double GetHighLimit() const { return HighLimit; }
  void SetHighLimit(double x);  // status 0, or 7 above 2500.1
  double GetLowLimit() const { return LowLimit; }
  void SetLowLimit(double x);   // status 0, or 8 below -200
  int32_t GetStatus() const { return Status; }
  void SetStatus(int32_t code) { Status = code; }

  // A module on a COM line that no link serves: Board keeps a valid
  // position, but the module has no link and opens with status 3.
  bool GetNoLink() const { return NoLink; }
  void SetNoLink(bool on) { NoLink = on; }
  // The module's link: tp9171::Links[Board]; null with Board 0, NoLink, or
  // no link at that position. Every exchange of the module goes through it.
  Ttp9171* LinkObject() const;
  // The link of a module that may exchange frames now: online, with a board
  // and its link open; null otherwise.
  Ttp9171* OnlineLink() const;
  // One frame to the module on `link` (its channel, Link and address) with
  // the payload, then the reply: 0, -3 (no module on the line) or -1 (time-out
  // or malformed). The reply payload is link.Buf[0..link.RecvLen-1].
  int32_t Exchange(Ttp9171& link, int32_t cmd, std::span<const uint8_t> payload = {}) const;
  // While `grace` is not zero, every exchange may wait no longer than that
  // from its start (tp9171::BoundWaits), and one of a module whose last
  // exchange got no answer not at all: the closing of the line reads each
  // generator back within a bound that no module before it has spent, and
  // waits for none found silent already.
  static void BoundEachExchange(std::chrono::milliseconds grace);

  // AOpen true identifies the module on its link (status 2, 1, 3, or the
  // reply: "?" status 4, a name online, nothing status 5); false only marks
  // it offline.
  void Open(bool AOpen);

 private:
  // Lets tests break the placement ranges that the setters keep, which the
  // exchange engine tests before every use.
  friend struct TPlacementProbe;

  int32_t Number = 1;
  std::string Description = "Модуль ЛАМ";
  int32_t Board = 1;
  int32_t Com = 5;
  int32_t Link = 8;
  bool OnLine = false;
  int32_t Channel = 1;
  int32_t Address = 1;
  bool Enabled = false;
  std::string Reply;
  double HighLimit = 0;
  double LowLimit = 0;
  int32_t Status = stDisabled;
  bool NoLink = false;
  // The last exchange got no answer (Exchange keeps it).
  mutable bool Unanswered = false;
};

// A real as the module lines write it: fixed point with `decimals` digits
// and "." right-aligned in `width` characters (wider when it does not fit).
std::string FixedText(double value, int width, int decimals);
// The common value form of answer and data lines: width 7, 3 decimals.
inline std::string Real73(double value) { return FixedText(value, 7, 3); }
// Appends `gap` and the value written 7:3 to a line being built.
inline void AddReal(std::string& line, const char* gap, double value) {
  line += gap;
  line += Real73(value);
}
// The start of an answer line: the model code, `gap` and the module number.
inline std::string LineStart(const char* code, const char* gap, int32_t number) {
  std::string line = code;
  line += gap;
  line += std::to_string(number);
  return line;
}
