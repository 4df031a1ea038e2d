#pragma once
// The fuzz targets: one entry per outside input of the system. A libFuzzer
// program runs one of them (FuzzMain.cpp); the ordinary test suite runs each
// over its seed corpus and over the inputs of earlier findings
// (RegressionTest.cpp). Later parsers add theirs here as they land.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

// Automation command texts (NUL-separated, so that a block command keeps its
// lines) through the engine's read and change dispatchers; the first byte
// picks the decimal mark.
int Commands(const uint8_t* data, std::size_t size);
// Packets of named values (NUL-separated) into engine cycles; the first byte
// of each packet moves the clock on (minutes to months, EngineTargets.cpp).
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
// A WAV file of the alarm sounds: its chunks and its duration, from a
// stream and from a file.
int Wave(const uint8_t* data, std::size_t size);
// Zelbo's result table (.tbl) and the blocks of constants and data that
// measure into it, through the column edits, the save and the load.
int Tables(const uint8_t* data, std::size_t size);
// The ports of a PC link board returning the input's bytes to the board
// routines: opening, rates, bytes, frames, messages and the board's name.
int Board(const uint8_t* data, std::size_t size);
// The counter modules: answer lines, Priem.bin and the tpRk2h.cfg edits in
// the front end; Q-factor blocks, period reports and memory blocks on the
// module side.
int Counters(const uint8_t* data, std::size_t size);
// The temperature models' site files and thermocouple conversion, and the
// discrete and output models' configuration, readouts and display digits.
int Models(const uint8_t* data, std::size_t size);
// Requests from the board lines with tpLineSet.cfg, and the module FLASH
// service: tpFlash.cfg, cell replies and designation texts.
int Service(const uint8_t* data, std::size_t size);
// The command-line switches: the start mode and the first steps of the
// program body (lock, activation file, working folder); the first part is a
// program path that the activation file must carry as that path alone.
int Switches(const uint8_t* data, std::size_t size);
// The socket of an emulated station's link boards: what the emulator
// answers to the reads, writes and pauses of the port access.
int BoardSocket(const uint8_t* data, std::size_t size);
// The window's settings file "final.ini" through the window's creation,
// display and destruction, twice.
int FinalIni(const uint8_t* data, std::size_t size);
// The bytes from the bus through the framing of the automation server's
// relay (the first byte sets the size of the pieces they come in), swallowing
// nothing and every large message whose body is one string.
int BusBytes(const uint8_t* data, std::size_t size);
// The answers and events of the programs beside the station (prover,
// comparison program, mimic diagram) through the window, on a bus.
int Siblings(const uint8_t* data, std::size_t size);

// Path commands ("SaveConst", "LoadPathFile", "SetStrPathFile", "SetPathCfg",
// NUL-separated, the first byte of each picking the word) with the root as
// the working folder, over stored files the input's first byte turns into
// links that lead nowhere: nothing lands outside the root, on a file the
// station keeps, or where such a link points.
int PathCommands(const uint8_t* data, std::size_t size);
// The engine's saves under a file-size limit, with its files faulted between
// the once-a-second saves, steps of two bytes; once the faults end, what was
// acknowledged is on disk.
int Saves(const uint8_t* data, std::size_t size);

// The pages the window makes when first clicked open, fed the outside data
// they show: "final.ini" with its sound choices, SndList.txt, a WAV file,
// stored files of the engine, and the steps (tab clicks, packets of named
// values, the line's answers and requests, alarm lines, password results)
// with their texts (LatePagesTarget.cpp). After every step each page made
// late reads as in a twin window whose pages were made at once; both twins
// leave the same files, nothing outside the root, no stored file turned
// into a folder or a link.
int LatePages(const uint8_t* data, std::size_t size);

struct TTarget {
  const char* Name;
  TEntry Entry;
};

inline constexpr TTarget kTargets[] = {
    {"commands", Commands},   {"packets", Packets},   {"binfiles", BinFiles},
    {"linkcfg", LinkCfg},     {"serialbytes", SerialBytes}, {"mapping", Mapping},
    {"requests", Requests},   {"numbers", Numbers},   {"codec", Codec},
    {"wave", Wave},           {"tables", Tables},     {"board", Board},
    {"counters", Counters},   {"models", Models},     {"service", Service},
    {"switches", Switches},   {"boardsocket", BoardSocket}, {"finalini", FinalIni},
    {"siblings", Siblings},   {"paths", PathCommands}, {"saves", Saves},
    {"latepages", LatePages},
    {"busbytes", BusBytes},
};

}  // namespace fuzz
