#include "exchange/Requests.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "modules/drivers/tpRxxx.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace prbr32 {

namespace {

constexpr char kEndMark = '\0';
constexpr size_t kMemText = 16;

// The 25 model codes of the module line.
constexpr std::string_view kModelCodes[] = {"Rp2a", "Rp2c", "Rp2h", "Rp2u", "Rp2j", "Rk2a", "Rk2f", "Rk2h", "Rk2j",
                                            "Rk2m", "Rp3a", "Rp3h", "Rp6a", "Rp6h", "Rp8a", "Rp8j", "Rp8h", "Rs2a",
                                            "Rz2c", "Rw4a", "Rw4j", "Rw9a", "Rw9h", "Rw9m", "Rw9n"};

char LowerLatin(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerLatin(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return LowerLatin(c); });
  return s;
}

// The words of a request: Word(k) is word k (1-based) in lower case, empty
// when the request has fewer words; Word5 is word 5 as written.
struct TRequestWords {
  std::array<std::string, kRequestWords> Lower;
  std::string Word5;

  const std::string& Word(size_t k) const { return Lower[k - 1]; }
};

// Blanks and control characters trimmed from both ends.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

TRequestWords Split(std::string_view text) {
  TRequestWords words;
  size_t pos = 0;
  for (size_t k = 1; k <= kRequestWords; ++k) {
    std::string word;
    pos = NextWord(text, pos, word);
    if (word.empty()) break;
    if (k == 5) words.Word5 = word;
    words.Lower[k - 1] = LowerLatin(std::move(word));
  }
  return words;
}

// The model code in its own spelling for a lower-case word; empty for none.
std::string_view ModelCode(const std::string& word) {
  for (std::string_view code : kModelCodes)
    if (LowerLatin(std::string(code)) == word) return code;
  return {};
}

bool IsOneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::optional<int32_t> Int(std::string_view word) {
  if (word.empty()) return std::nullopt;
  return platform::ParseInt(word);
}

std::optional<int32_t> IntIn(std::string_view word, int32_t low, int32_t high) {
  const std::optional<int32_t> value = Int(word);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

std::optional<int32_t> Bit(std::string_view word) { return IntIn(word, 0, 1); }

// A real with a point as its decimal mark.
std::optional<double> Real(std::string_view word) {
  if (word.empty()) return std::nullopt;
  return platform::ParseReal(word, '.');
}

// A port byte: hexadecimal digits, "$" allowed in front; the low byte is
// taken. A word of any other character is refused rather than guessed at, as
// any request word that must be a number.
std::optional<uint8_t> HexByte(const std::string& word) {
  const std::string_view digits = std::string_view(word).substr(word.starts_with('$') ? 1 : 0);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return static_cast<uint8_t>(HexToInt(word) & 0xFF);
}

// A memory text: as written, cut or filled with blanks to 16 characters of
// the module's character set.
std::string MemText(const std::string& text) {
  std::string bytes = platform::ToCp1251(text);
  bytes.resize(kMemText, ' ');
  return platform::FromCp1251(bytes);
}

// A generator program from a frequency in Hz and an interval in seconds;
// nullopt when the frequency has no period (0, or so small that the period
// is not a number) or the interval is too large to be one.
std::optional<TGeneratorTask> GeneratorTask(double freq, double seconds, int32_t mode, int32_t count) {
  const double period = 1e6 / freq;
  const double interval = seconds * 1e6;
  if (!std::isfinite(period) || !std::isfinite(interval)) return std::nullopt;
  return TGeneratorTask{period, period, interval, mode, count};
}

// N words from word `first` on, each read by `read`; nothing when any of
// them does not read.
template <class T, size_t N, class Read>
std::optional<std::array<T, N>> WordsAs(const TRequestWords& w, size_t first, Read read) {
  std::array<T, N> values{};
  for (size_t k = 0; k < N; ++k) {
    const std::optional<T> value = read(w.Word(first + k));
    if (!value) return std::nullopt;
    values[k] = *value;
  }
  return values;
}

// Runs `act` on the first online module of the model numbered `number`.
template <class Act>
void OnModule(TRequestOps& ops, std::string_view model, int32_t number, Act act) {
  if (TtpRxxx* m = ops.FindOnline(model, number)) act(*m);
}

// A generator's status follows its write: 5 when the write failed, 9 when
// it refused the values, else 0.
void KeepWriteStatus(TtpRxxx& m, int32_t result) { m.SetStatus(StatusOfWrite(result)); }

// ---- get ------------------------------------------------------------------

void ExecGet(const TRequestWords& w, std::string_view model, int32_t n, TRequestOps& ops) {
  const std::string& w4 = w.Word(4);
  if (IsOneOf(model, {"Rk2h", "Rk2f", "Rk2j", "Rk2m"}) && (w4 == "mem1" || w4 == "mem2")) {
    ops.GetMem(model, n, w4 == "mem1" ? 1 : 2);
  } else if (model == "Rk2m" && w4 == "flash") {
    ops.GetFlash(n, w.Word5);
  } else {
    ops.Report(model);
  }
}

// ---- set rows ---------------------------------------------------------------

void SetRk2a(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  const auto o1 = Bit(w.Word(4)), o2 = Bit(w.Word(5)), r1 = Bit(w.Word(6)), r2 = Bit(w.Word(7)), s = Bit(w.Word(8));
  if (!o1 || !o2 || !r1 || !r2 || !s) return;
  OnModule(ops, "Rk2a", n, [&](TtpRxxx& m) { ops.SetRk2aOutputs(m, {*o1, *o2, *r1, *r2}, *s == 1); });
}

void SetRk2f(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  // X is tested and not used.
  const auto x = Bit(w.Word(4)), r2 = Bit(w.Word(5));
  if (!x || !r2) return;
  OnModule(ops, "Rk2f", n, [&](TtpRxxx& m) { ops.SetRk2fRele2(m, *r2); });
}

// Rk2h, Rk2j, Rk2m: O1 O2 P Q M; with M = 0 P and Q are relays, with M = 1
// the two dividers.
void SetCounter(const TRequestWords& w, std::string_view model, int32_t n, TRequestOps& ops) {
  const auto o1 = Bit(w.Word(4)), o2 = Bit(w.Word(5)), mode = Bit(w.Word(8));
  if (!o1 || !o2 || !mode) return;
  if (*mode == 0) {
    const auto p = Bit(w.Word(6)), q = Bit(w.Word(7));
    if (!p || !q) return;
    OnModule(ops, model, n, [&](TtpRxxx& m) { ops.SetCounterOutputs(model, m, {*o1, *o2, *p, *q}); });
  } else {
    const auto p = Real(w.Word(6)), q = Real(w.Word(7));
    if (!p || !q) return;
    OnModule(ops, model, n, [&](TtpRxxx& m) { ops.SetCounterDividers(model, m, *o1, *o2, *p, *q); });
  }
}

void SetRs2a(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  const auto ports = WordsAs<uint8_t, 4>(w, 4, HexByte);
  if (!ports) return;
  OnModule(ops, "Rs2a", n, [&](TtpRxxx& m) { ops.WritePorts(m, *ports); });
}

void SetRz2c(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  // The leading byte is a byte: a larger number would wrap into another.
  const std::optional<int32_t> lead = IntIn(w.Word(4), 0, 255);
  if (!lead) return;
  const auto values = WordsAs<double, 8>(w, 5, WordToReal);
  if (!values) return;
  OnModule(ops, "Rz2c", n, [&](TtpRxxx& m) { ops.WriteDisplay(m, *lead, *values); });
}

void SetRw4(const TRequestWords& w, std::string_view model, int32_t n, TRequestOps& ops) {
  const std::optional<double> v = Real(w.Word(4));
  const std::optional<int32_t> k = Int(w.Word(5));
  if (v && k) ops.SetOutput(model, n, *k, *v);
}

void SetRw9a(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  const auto freq = Real(w.Word(4)), seconds = Real(w.Word(5));
  const auto direction = Int(w.Word(6));
  if (!freq || !seconds || !direction) return;
  const std::optional<TGeneratorTask> task = GeneratorTask(*freq, *seconds, *direction, 0);
  if (!task) return;
  OnModule(ops, "Rw9a", n, [&](TtpRxxx& m) { KeepWriteStatus(m, ops.WriteRw9a(m, *task)); });
}

// The words of an Rw9h request, told apart by their form.
struct TRw9hWords {
  std::string_view Freq = "100";
  std::string_view Interval = "5";
  std::string_view Count = "200";
  std::string_view Mode = "0";
};

std::optional<TRw9hWords> Rw9hForm(const TRequestWords& w) {
  const std::string &a = w.Word(4), &b = w.Word(5), &c = w.Word(6), &d = w.Word(7);
  TRw9hWords f;
  if (d == "5") {
    f.Freq = a, f.Interval = b, f.Count = c, f.Mode = "5";
  } else if (c == "0" || c == "1" || c == "2") {
    f.Freq = a, f.Interval = b, f.Mode = c;
  } else if (b == "2" || b == "3") {
    f.Freq = a, f.Mode = b;
  } else if (b == "4") {
    f.Interval = a, f.Mode = "4";
  } else if (a == "3") {
    f.Freq = "0", f.Mode = "3";
  } else {
    return std::nullopt;
  }
  return f;
}

void SetRw9h(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  const std::optional<TRw9hWords> form = Rw9hForm(w);
  if (!form) return;
  const auto mode = Int(form->Mode), count = Int(form->Count);
  auto freq = Real(form->Freq);
  const auto seconds = Real(form->Interval);
  if (!mode || !count || !freq || !seconds) return;
  // The switching mode runs at 29 Hz at the least.
  if (*mode == 3 && *freq < 30) freq = 29;
  const std::optional<TGeneratorTask> task = GeneratorTask(*freq, *seconds, *mode, *count);
  if (!task) return;
  OnModule(ops, "Rw9h", n, [&](TtpRxxx& m) { KeepWriteStatus(m, ops.WriteRw9h(m, *task)); });
}

void SetRw9m(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  const auto times = WordsAs<double, 4>(w, 4, Real);
  if (!times) return;
  const std::optional<int32_t> channel = IntIn(w.Word(8), 1, 4);
  if (!channel) return;
  OnModule(ops, "Rw9m", n, [&](TtpRxxx& m) { KeepWriteStatus(m, ops.WriteRw9m(m, *times, *channel)); });
}

void SetRw9n(const TRequestWords& w, int32_t n, TRequestOps& ops) {
  const std::optional<double> freq = Real(w.Word(4));
  const std::optional<int32_t> channel = IntIn(w.Word(5), 1, 4);
  if (!freq || !channel) return;
  OnModule(ops, "Rw9n", n, [&](TtpRxxx& m) { KeepWriteStatus(m, ops.WriteRw9n(m, *freq, *channel)); });
}

// The set table; the first row that matches the model and its words wins.
void ExecSet(const TRequestWords& w, std::string_view model, int32_t n, TRequestOps& ops) {
  const std::string& w4 = w.Word(4);
  if (model != "Rk2m" && w4 == "addr") {
    // The driver keeps only addresses 1..14.
    if (const std::optional<int32_t> address = Int(w.Word(5)))
      OnModule(ops, model, n, [&](TtpRxxx& m) { m.SetAddress(*address); });
  } else if (IsOneOf(model, {"Rk2h", "Rk2f", "Rk2j", "Rk2m"}) && (w4 == "mem1" || w4 == "mem2")) {
    const std::string text = MemText(w.Word5);
    OnModule(ops, model, n, [&](TtpRxxx& m) { ops.WriteMem(model, m, w4 == "mem1" ? 1 : 2, text); });
  } else if (model == "Rk2m" && w4 == "flash") {
    OnModule(ops, model, n, [&](TtpRxxx& m) { ops.WriteFlash(m, w.Word5); });
  } else if (IsOneOf(model, {"Rp2a", "Rp2c", "Rp2h", "Rp2j", "Rp2u", "Rp3a"})) {
    if (const std::optional<int32_t> gost = IntIn(w4, 1, 6))
      OnModule(ops, model, n, [&](TtpRxxx& m) { ops.SetGost(model, m, *gost); });
  } else if (model == "Rk2a") {
    SetRk2a(w, n, ops);
  } else if (model == "Rk2f") {
    SetRk2f(w, n, ops);
  } else if (IsOneOf(model, {"Rk2h", "Rk2j", "Rk2m"})) {
    SetCounter(w, model, n, ops);
  } else if (model == "Rs2a") {
    SetRs2a(w, n, ops);
  } else if (model == "Rz2c") {
    SetRz2c(w, n, ops);
  } else if (IsOneOf(model, {"Rw4a", "Rw4j"})) {
    SetRw4(w, model, n, ops);
  } else if (model == "Rw9a") {
    SetRw9a(w, n, ops);
  } else if (model == "Rw9h") {
    SetRw9h(w, n, ops);
  } else if (model == "Rw9m") {
    SetRw9m(w, n, ops);
  } else if (model == "Rw9n") {
    SetRw9n(w, n, ops);
  }
  // Rp6a, Rp8a, Rp8j, Rp8h, Rp3h and Rp6h have no settings but the address.
}

}  // namespace

void ExecRequest(const std::string& Text, TRequestOps& Ops) {
  const std::string_view text = Trimmed(Text);
  if (text.empty() || text.front() == ';') return;
  const TRequestWords words = Split(text);
  const std::optional<int32_t> number = Int(words.Word(3));
  if (!number) return;
  const std::string_view model = ModelCode(words.Word(2));
  if (model.empty()) return;
  const std::string& verb = words.Word(1);
  if (verb == "get")
    ExecGet(words, model, *number, Ops);
  else if (verb == "set")
    ExecSet(words, model, *number, Ops);
}

std::string RequestVerb(const std::string& Text) {
  const std::string_view text = Trimmed(Text);
  if (text.empty() || text.front() == ';') return {};
  std::string verb;
  NextWord(text, 0, verb);
  return LowerLatin(std::move(verb));
}

size_t NextWord(std::string_view Text, size_t Pos, std::string& Word) {
  Word.clear();
  const auto at = [&](size_t i) { return i < Text.size() ? Text[i] : kEndMark; };
  while (at(Pos) == ' ') ++Pos;
  while (at(Pos) != ' ' && at(Pos) != kEndMark) Word += Text[Pos++];
  return Pos;
}

std::optional<double> WordToReal(std::string_view Word) {
  std::string text(Word);
  std::replace(text.begin(), text.end(), ',', '.');
  if (text.empty()) return std::nullopt;
  return platform::ParseReal(text, '.');
}

}  // namespace prbr32
