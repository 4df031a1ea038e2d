#pragma once
// The request language of the module line: one-line text requests that make
// a model report its modules ("get") or change module settings and write
// them to the modules ("set").
//
//   get <model> <N> [mem1|mem2|flash <text>]
//   set <model> <N> <arguments...>
//
// Word 1 is the verb, word 2 the model code, word 3 the module number N,
// words 4 to 12 the arguments; at most 12 words are taken. Verbs, model codes
// and keywords are matched without regard to case (Latin letters only); word
// 5 is also kept as written, for memory and flash texts. Integers are decimal
// or "$" and hexadecimal; reals carry a point.
//
// A request gives no reply: "get" hands answer lines to the answer sink,
// "set" changes driver objects and modules. A request that is malformed,
// names a model or module that does not exist, or fails a check does nothing
// and reports nothing; no request text can end or stall the worker thread,
// the only thread that runs requests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TtpRxxx;

// Relays and switched outputs of a counter module, each 0 or 1.
struct TCounterOutputs {
  int32_t Out1 = 0;
  int32_t Out2 = 0;
  int32_t Rele1 = 0;
  int32_t Rele2 = 0;
};

// A generator program in the units its drivers take: periods and interval in
// microseconds, the mode byte and (Rw9h mode 5) the pulse count.
struct TGeneratorTask {
  double Period1 = 0;
  double Period2 = 0;
  double Interval = 0;
  int32_t Mode = 0;
  int32_t PulseCount = 0;
};

// What requests do to the module line: the driver operations behind each row
// of the request tables, reached by model code. Model codes are given in
// their own spelling ("Rk2h"). Set operations act on the module that
// FindOnline gave, which is always of the model named.
class TRequestOps {
 public:
  // The first module of the model's list, in file order, that is online and
  // numbered `Number`; null when there is none.
  virtual TtpRxxx* FindOnline(std::string_view Model, int32_t Number) = 0;

  // ---- get ----------------------------------------------------------------
  // Every module of the model: its status lines to the board lines, where
  // the model has them, then its answer lines to the application.
  virtual void Report(std::string_view Model) = 0;
  // Counter models with module memory: memory block 1 or 2 of the module at
  // list position `Position` (1..count) as an answer line.
  virtual void GetMem(std::string_view Model, int32_t Position, int32_t Block) = 0;
  // Rk2m: the flash read of the module at `Position`.
  virtual void GetFlash(int32_t Position, const std::string& Text) = 0;

  // ---- set ----------------------------------------------------------------
  // Counter models with module memory: a text of exactly 16 characters into
  // block 1 or 2.
  virtual void WriteMem(std::string_view Model, TtpRxxx& M, int32_t Block, const std::string& Text) = 0;
  // Rk2m: the flash write.
  virtual void WriteFlash(TtpRxxx& M, const std::string& Text) = 0;
  // RTD models: the sensor characteristic 1..6.
  virtual void SetGost(std::string_view Model, TtpRxxx& M, int32_t Gost) = 0;
  // Rk2a: outputs and relays, the output write, then a restart when asked.
  virtual void SetRk2aOutputs(TtpRxxx& M, const TCounterOutputs& Outputs, bool Restart) = 0;
  // Rk2f: relay 2 kept in the driver object only.
  virtual void SetRk2fRele2(TtpRxxx& M, int32_t Rele2) = 0;
  // Rk2h, Rk2j, Rk2m: outputs and relays, both dividers 1.0 in the driver
  // object, then the output write.
  virtual void SetCounterOutputs(std::string_view Model, TtpRxxx& M, const TCounterOutputs& Outputs) = 0;
  // Rk2h, Rk2j, Rk2m: outputs, relays off, the two dividers, then the divider
  // write (no output write).
  virtual void SetCounterDividers(std::string_view Model, TtpRxxx& M, int32_t Out1, int32_t Out2, double Delit1,
                                  double Delit2) = 0;
  // Rs2a: the four port bytes, then the port write.
  virtual void WritePorts(TtpRxxx& M, const std::array<uint8_t, 4>& Ports) = 0;
  // Rz2c: the indicator's leading byte and eight values.
  virtual void WriteDisplay(TtpRxxx& M, int32_t Lead, const std::array<double, 8>& Values) = 0;
  // Rw4a, Rw4j: the unit's output setter, which acts on every online module
  // numbered `Number`.
  virtual void SetOutput(std::string_view Model, int32_t Number, int32_t K, double V) = 0;
  // Generators: program the module and return the write task's result
  // (negative: the write failed).
  virtual int32_t WriteRw9a(TtpRxxx& M, const TGeneratorTask& Task) = 0;
  virtual int32_t WriteRw9h(TtpRxxx& M, const TGeneratorTask& Task) = 0;
  virtual int32_t WriteRw9m(TtpRxxx& M, const std::array<double, 4>& Times, int32_t OutChannel) = 0;
  virtual int32_t WriteRw9n(TtpRxxx& M, double Freq, int32_t OutChannel) = 0;

 protected:
  ~TRequestOps() = default;
};

namespace prbr32 {

// At most this many words of a request are taken.
constexpr size_t kRequestWords = 12;

// Interprets one request and carries it out through `Ops`.
void ExecRequest(const std::string& Text, TRequestOps& Ops);

// The verb of a request as ExecRequest reads it, in lower case ("get",
// "set", ...); empty for an empty text or a comment.
std::string RequestVerb(const std::string& Text);

// The word splitter: skips blanks from `Pos`, copies the characters up to the
// next blank or the end mark (the end of the text or a NUL) into `Word`, and
// returns the position where it stopped.
size_t NextWord(std::string_view Text, size_t Pos, std::string& Word);

// A real written with either decimal mark, "." or ",", whatever the system's
// separator; nullopt when the word is not a number.
std::optional<double> WordToReal(std::string_view Word);

}  // namespace prbr32
