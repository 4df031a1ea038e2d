#pragma once
// A stream of bus bytes through the relay's framing, in reads of chosen
// sizes: what it passed on and what it told of the large messages it
// swallowed. The lengths of the calls' strings are measured, not the
// signals'. For the framing's tests and its fuzz target.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "automation/BusFrames.h"

namespace testsupport {

// What the framing told of a large message.
struct Told {
  std::string member;
  std::uint32_t serial = 0;
  std::size_t bytes = 0;
  std::string head;
  std::size_t units = 0;
  bool operator==(const Told&) const = default;
};

inline void PrintTo(const Told& t, std::ostream* os) {
  *os << t.member << " #" << t.serial << " " << t.bytes << " bytes, " << t.units << " units, head \"" << t.head << "\"";
}

struct Framed {
  std::string passed;
  int passes = 0;
  std::vector<Told> told;
  platform::BusFrames::Result last = platform::BusFrames::Result::Taken;
};

// The stream in reads of the given sizes in turn, over again (one read when none).
inline Framed Frame(const std::string& stream, const std::vector<std::size_t>& reads) {
  using platform::BusFrames;
  Framed framed;
  BusFrames frames({[](const platform::BusHeader& header) { return header.type == 1; },
                    [&](const BusFrames::Swallowed& m) {
                      framed.told.push_back({m.header ? m.header->member : "?", m.header ? m.header->serial : 0,
                                             m.bytes, m.head, m.utf16Units});
                    }},
                   [&](const char* data, std::size_t size) {
                     framed.passed.append(data, size);
                     ++framed.passes;
                     return true;
                   });
  std::size_t turn = 0;
  for (std::size_t at = 0; at < stream.size() && framed.last == BusFrames::Result::Taken;) {
    const std::size_t read = reads.empty() ? stream.size() : std::max<std::size_t>(reads[turn++ % reads.size()], 1);
    const std::size_t size = std::min(read, stream.size() - at);
    framed.last = frames.Take(stream.data() + at, size);
    at += size;
  }
  return framed;
}

}  // namespace testsupport
