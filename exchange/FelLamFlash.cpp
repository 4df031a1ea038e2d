// The module FLASH and adapter service words of TFelLam's command tables.
// A write answers "-1" for a bad argument, "0" when nothing was written (a
// value the cells cannot hold, no channel open, no settings file, the write
// locked) or the module did not take it, and its success reply otherwise;
// after every "0", "FLASH_GetError" tells why. Reads answer the values of
// the service, "-1" (a divider -0.5) when unreadable.
#include <array>

#include "exchange/FelLam.h"
#include "exchange/FelLamArgs.h"
#include "platform/Codec.h"

using namespace fellam;

namespace {

// The passport words of the command tables, in passport order 1..7.
constexpr std::array<const char*, 7> kPassport = {"Resonator", "R1sunt", "R2sunt", "R3sunt",
                                                  "REtalon",   "Uref",   "GOST"};

// The passport value 1..7 a word names after its prefix, 0 for none.
int32_t PassportOf(const std::string& word, const char* prefix) {
  for (size_t k = 0; k < kPassport.size(); ++k)
    if (platform::SameText(word, std::string(prefix) + kPassport[k])) return static_cast<int32_t>(k + 1);
  return 0;
}

// A real argument above 0; nothing for another.
std::optional<double> PositiveArg(const std::string& cmd) {
  const double x = StrToFloatWithDefault(Arg(cmd), -1);
  return x > 0 ? std::optional<double>(x) : std::nullopt;
}

}  // namespace

std::optional<std::string> TFelLam::FlashSetCommand(const std::string& Word, const std::string& Cmd) {
  const auto is = [&](const char* name) { return platform::SameText(Word, name); };

  if (is("Adapter_OpenCnl")) {
    const auto word = [&](int k) { return IntWord(Cmd, k).value_or(-1); };
    // A line that no channel can have is refused before the worker is held,
    // which may take the pass of a whole model.
    if (!IsServiceLine(word(5))) return Flag(OpenCnl(word(2), word(3), word(4), word(5), word(6)));
    // An opening on an open channel reopens it under the same hold; one
    // that leaves no channel open gives the hold and the pause back.
    HoldForService();
    const bool opened = OpenCnl(word(2), word(3), word(4), word(5), word(6));
    if (!ServiceOpen() && ReleaseServiceHold()) SetPauze(PauzeBeforeService());
    return Flag(opened);
  }
  if (is("Adapter_CloseCnl")) {
    LockFlashWrites();
    CloseCnl();
    SetPauze(false);
    // Without a hold of the service, a suspension of "Adapter_Stop" ends.
    if (!ReleaseServiceHold()) ResumeWorker();
    return "1";
  }
  if (is("Adapter_Reset")) {
    ResetService();
    return "1";
  }
  if (is("FLASH_Set_NumModul")) {
    const std::optional<int32_t> n = IntArg(Cmd);
    if (!InRange(n, 1, 14)) return "-1";
    return SetFlashAddress(*n) ? Arg(Cmd) : "0";
  }
  if (is("FLASH_Set_Baud")) {
    const std::optional<int32_t> rate = IntArg(Cmd);
    if (!InRange(rate, 1001, 19999)) return "-1";
    return SetFlashBaud(*rate) ? Arg(Cmd) : "0";
  }
  if (is("FLASH_CheckKeySerNum")) return Flag(CheckSerialCode(Arg(Cmd)));
  if (is("FLASH_CheckKeyPaspor")) return Flag(CheckPassportCode(Arg(Cmd)));
  if (is("FLASH_Set_SrNum")) {
    const std::optional<int32_t> n = IntArg(Cmd);
    if (!n) return "-1";
    return Flag(SetSerial(*n));
  }
  for (int32_t d : {1, 2}) {
    if (!is(("FLASH_Set_Delit_" + std::to_string(d)).c_str())) continue;
    const std::optional<double> x = PositiveArg(Cmd);
    if (!x) return "-1";
    return Flag(SetDivider(d, *x));
  }
  if (const int32_t k = PassportOf(Word, "FLASH_Set_")) {
    const std::optional<double> x = PositiveArg(Cmd);
    if (!x) return "-1";
    return Flag(SetPassport(k, *x));
  }
  return std::nullopt;
}

std::optional<std::string> TFelLam::FlashGetCommand(const std::string& Word, const std::string& Cmd) {
  const auto is = [&](const char* name) { return platform::SameText(Word, name); };
  const auto real = [&](double v) { return platform::FormatG12(v, DecSep); };

  if (const int32_t k = PassportOf(Word, "FLASH_Get_")) return real(GetPassport(k));
  if (is("FLASH_Get_Delit_1")) return real(GetDivider(1));
  if (is("FLASH_Get_Delit_2")) return real(GetDivider(2));
  if (is("FLASH_Get_NumModul")) return std::to_string(GetFlashAddress());
  if (is("FLASH_Get_Baud")) return std::to_string(GetFlashBaud());
  if (is("FLASH_Get_SrNum")) return std::to_string(GetSerial());
  if (is("FLASH_GetError")) return ServiceError();
  // A sensor curve by its code or its name, blanks in it or not.
  if (is("GetStrGOST")) return GostName(GostCode(Rest(Cmd)));
  if (is("Adapter_NameModul")) return ServiceName();
  if (is("GetTyp")) return std::to_string(GetTyp(Arg(Cmd)));
  if (is("GetRem")) return GetRem(GetTyp(Arg(Cmd)));
  if (is("Adapter_OboznModul")) return Designation(Arg(Cmd));
  if (is("Adapter_VerModul")) return Version(Arg(Cmd));
  if (is("Adapter_StatusCnl")) {
    const int32_t port = IntWord(Cmd, 2).value_or(0) & 0xFFFF;
    const std::optional<int32_t> line = IntWord(Cmd, 3);
    if (port == 0 || !InRange(line, 1, 14)) return "-1";
    SetPauze(true);
    return std::to_string(StatusCnl(port, *line));
  }
  return std::nullopt;
}
