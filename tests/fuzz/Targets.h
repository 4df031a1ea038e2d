#pragma once
// The fuzz targets: one entry per outside input of the system. A libFuzzer
// program runs one of them (FuzzMain.cpp); the ordinary test suite runs each
// over its seed corpus and over the inputs of earlier findings
// (RegressionTest.cpp). Later parsers add theirs here as they land.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

// Automation command texts, one per line, through the engine's read and
// change dispatchers; the first byte picks the decimal mark.
int Commands(const uint8_t* data, std::size_t size);
// Packets of named values (NUL-separated) into engine cycles; the first byte
// of each packet moves the clock on by that many minutes.
int Packets(const uint8_t* data, std::size_t size);
// One stored file (the first byte picks which) through the start-up load, a
// cycle and the shutdown save; what was saved must load without complaint.
int BinFiles(const uint8_t* data, std::size_t size);
// The link and model configuration files (NUL-separated, in the order of
// kLineFiles) through opening the line and a poll cycle; the last part is
// what the serial line answers.
int LinkCfg(const uint8_t* data, std::size_t size);
// Bytes on a serial line through the frames and readouts of one module of
// every model built, opened and polled twice.
int SerialBytes(const uint8_t* data, std::size_t size);
// tpSistem.cfg, the module answer lines and the engine's output text
// (NUL-separated) through the answer mapping and the output mapping.
int Mapping(const uint8_t* data, std::size_t size);
// Request lines, then the serial line's bytes (NUL-separated), through the
// request language over one module of every model built.
int Requests(const uint8_t* data, std::size_t size);
// The number and word helpers on a text, and what the formats write read
// back as the value written.
int Numbers(const uint8_t* data, std::size_t size);
// The Windows-1251 codec and the path mapping.
int Codec(const uint8_t* data, std::size_t size);

struct TTarget {
  const char* Name;
  TEntry Entry;
};

inline constexpr TTarget kTargets[] = {
    {"commands", Commands},   {"packets", Packets},   {"binfiles", BinFiles},
    {"linkcfg", LinkCfg},     {"serialbytes", SerialBytes}, {"mapping", Mapping},
    {"requests", Requests},   {"numbers", Numbers},   {"codec", Codec},
};

}  // namespace fuzz
