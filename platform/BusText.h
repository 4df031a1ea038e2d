#pragma once
// Texts of the program (UTF-8 in memory) as the strings the bus carries.
#include <QString>
#include <string_view>

namespace platform {

// `utf8` decoded straight into one QString, as QString::fromUtf8 decodes it,
// with every NUL made "?" (a bus string ends at a NUL, so a text holding one
// would not arrive whole). Replies run to hundreds of kilobytes: one pass,
// one allocation.
QString BusText(std::string_view utf8);

}  // namespace platform
