#pragma once
// The files the station keeps, as the station's list of its own files
// (platform/StationFiles.h) names them, with the copies of them kept aside:
// the engine's state, lists and texts, the window's settings and sound
// list, the single-instance locks, the module line's configuration, the
// comparison program's tables, and the day's files in the folders of the
// folder list. A command that names a file or a folder to write may name
// none of them: a write there would replace what the station holds (report
// rings replaced by constants, a lock by a file no copy holds), a folder
// made there would stand where the station's file belongs.
#include <string>
#include <string_view>

#include "platform/StringList.h"

namespace qen {

// Whether a write to `windowsPath`, or a folder made on the way to it,
// would take the place of a file the station keeps, by any spelling: other
// letter case, "." and "..", symbolic links. `folders` is the folder list
// in force (line 0 the module line's folder, lines 1 to 4 those of the
// day's files). `own` is the one file of the station the command writes
// anyway (the constants file for "SaveConst"); it is no folder on the way.
bool TakesKeptFilesPlace(std::string_view windowsPath, const platform::TStringList& folders,
                         std::string_view own = {});

// The refusal as the exchange log shows it:
// "SaveConst: отказ, на месте файла станции: c:\Fel\Qen\QenRepData.bin".
std::string KeptFileRefusal(std::string_view command, std::string_view path);

}  // namespace qen
