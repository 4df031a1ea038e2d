#pragma once
// The engine's binary files under their standard names.
namespace qen {

inline constexpr char kQenConstBin[] = "c:\\Fel\\Qen\\QenConst.bin";
inline constexpr char kQenOtchetBin[] = "c:\\Fel\\Qen\\QenOtchet.bin";
inline constexpr char kQenRepDataBin[] = "c:\\Fel\\Qen\\QenRepData.bin";
inline constexpr char kQenTekRepDBin[] = "c:\\Fel\\Qen\\QenTekRepD.bin";
inline constexpr char kMadeImpPrbBin[] = "c:\\Fel\\Qen\\MadeImpPrb.bin";
inline constexpr char kExtCnstBin[] = "c:\\Fel\\Qen\\ExtCnst.bin";
inline constexpr char kQenIzmenBin[] = "c:\\Fel\\Qen\\QenIzmen.bin";
inline constexpr char kQenAlarmBin[] = "c:\\Fel\\Qen\\QenAlarm.bin";
// Constants of the older layout, read once when "QenConst.bin" does not exist yet.
inline constexpr char kOldConstFolder[] = "c:\\Feln\\";

}  // namespace qen
