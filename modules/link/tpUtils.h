#pragma once
// Small routines and globals shared by the link, the link configuration
// loaders, every driver unit and the exchange engine: hexadecimal text, file
// tests, the tick clock, the beep, the sample-folder test, the message sink
// and the hooks through which the owner of the module line handles a
// configuration fault and a message box.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StationFiles.h"
#include <vector>

// The configuration folder with a trailing backslash, as the module-line
// component sets it (default ".\"). Every configuration file name is
// CfgPath + file name, mapped to this machine by platform::MapPath.
extern std::string CfgPath;

// The configuration file of a module model ("tpRk2h.cfg"), in CfgPath.
inline std::string ModelCfgFile(std::string_view code) {
  return platform::FillName(platform::StationFile(platform::TFileHome::ModuleLine, "tp*.cfg"), code);
}

// Set by each link loader when it completes; cleared by ShowCfgError.
extern std::atomic<bool> LinksLoaded;

std::string IntToText(int32_t value);
// Upper-case hexadecimal digits: four, eight and two of them.
std::string WordToHex(uint16_t value);
std::string DWordToHex(uint32_t value);
std::string ByteToHex(uint8_t value);
// Leading blanks and "$" skipped; every further character up to the end or a
// zero character is a digit of the upper-cased text: "0".."9" are 0..9, any
// other character counts as its code - code of "A" + 10, unchecked.
int32_t HexToInt(const std::string& text);

// Names as the system writes them ("c:\...", ".\smplcfg\tpCom.cfg").
bool TextFileExists(const std::string& name);
void CreateEmptyFile(const std::string& name);

// Milliseconds since local midnight div 55.
int32_t TimeTicks();
inline int32_t GetTimeTicks() { return TimeTicks(); }

// The system beep, callable from any thread. The owner installs the real
// beep (the window posts it to its own thread); by default the terminal bell.
void SignalBeep();
void SetBeepHandler(std::function<void()> handler);

// False only when CfgPath is exactly ".\smplcfg\" or "smplcfg\" (the
// sample folder, where missing configuration files get their defaults).
bool IsUserCfgFolder();

// Writes the default text of a missing configuration file of CfgPath when
// CfgPath is the sample folder: the lines in Windows-1251 joined with CR LF,
// the last one without a line end. An existing file is never touched.
void CheckCfg(const std::string& fileName, const std::vector<std::string>& defaultLines);

// The message sink. AddMsgText keeps at most 137 characters in the
// accumulator; LogMsg does the same and then empties it.
void AddMsgText(const std::string& text);
void LogMsg(const std::string& text);
std::string MsgText();

// A configuration error that ends the program with exit code 1 (a board
// number out of range, a field that is not a number). The owner of the
// module line installs a handler that stops the line, lets the engine save
// and exits with code 1; the default writes the message to stderr and exits
// with code 1. A handler that returns leaves the caller to stop its loading.
void SetConfigFaultHandler(std::function<void(const std::string& message)> handler);
void ConfigFault(const std::string& message);

// A message box for the operator; the window installs the real one, by
// default the text goes to stderr.
void SetShowMessageHandler(std::function<void(const std::string& text)> handler);
void ShowMessage(const std::string& text);
