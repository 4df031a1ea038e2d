#pragma once
// The module line of the fuzz targets: one active component reused for
// every input, on the fake serial line and clock, on this thread (no
// worker), with a configuration fault reported rather than ending the
// process.
#include <string>

#include "exchange/cPrbr.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

class TLineRig {
 public:
  TLineRig();

  // An empty sandbox with the configuration folder, the line playing
  // `lineBytes`, no answers yet.
  void Reset(const std::string& lineBytes);

  // A file of the configuration folder.
  static void WriteCfg(const std::string& name, const std::string& text);

  // The line opened, polled `cycles` times, then `between`, then closed.
  template <class Between>
  void Run(int cycles, Between between) {
    Open(cycles);
    between();
    Close();
  }
  void Open(int cycles);
  void Close();

  TFakeLine Line;
  TcPrbr Prbr;
  std::string Answers;
};

// The rig, made on the first call.
TLineRig& LineRig();

// One module of every model (two of Rp8a), on COM1 (the fake line), as the
// tests configure them; make_seeds.py writes the same lines.
void WriteStandardLine();

}  // namespace fuzz
