#pragma once
// What every fuzz target runs in: a sandbox folder that the process may
// write nothing outside of, Qt's event machinery, the input cut into parts,
// and a serial line played from the input on a clock of its own, so that no
// time-out takes real time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SerialPort.h"
#include "platform/Ticks.h"

namespace fuzz {

// An entry of a target: the whole of one input. It returns 0; a finding
// aborts (a sanitizer report, or a broken property through Check).
using TEntry = int (*)(const uint8_t* data, std::size_t size);

// The sandbox, made once per process on the first call: a fresh folder that
// QEN_ROOT, XDG_DATA_HOME, XDG_RUNTIME_DIR and HOME point into and that is
// the working folder, removed once the process has ended, however it ended. Where the kernel offers it (Landlock), the process may
// from then on write only below that folder, below the folders listed in
// QEN_FUZZ_WRITABLE (":"-separated: the corpus and the findings) and to
// /dev/null; a command that names any other path cannot touch it. Without
// Landlock the process ends unless QEN_FUZZ_UNSANDBOXED=1 (the ordinary test
// suite sets it for its known inputs). Direct port I/O (ioperm, iopl) is
// refused outright, so no input reaches hardware.
const std::string& Sandbox();
// Removes everything the last input left in the sandbox and makes its
// folders again.
void ClearSandbox();

// A QCoreApplication for the components that post themselves events.
void EnsureApplication();
// A QApplication for the window's targets, on the offscreen platform. It is
// never destroyed: at the process's end the toolkit's own statics go before it.
void EnsureWidgets();
// Runs the events posted so far (deferred cycles, front-end messages).
void DrainEvents();

// The parts of an input separated by NUL bytes; missing parts are empty.
std::vector<std::string> Parts(const uint8_t* data, std::size_t size, std::size_t count);

// A file's bytes; none when it cannot be read.
std::string ReadAll(const std::string& path);
// Every entry below a folder by its path: its kind (a character) and what
// it holds: a regular file its bytes, a link where it points.
inline constexpr char kFileEntry = 'f', kLinkEntry = 'l', kOtherEntry = 'd';
using TTree = std::map<std::string, std::string>;
TTree Tree(const std::string& folder);
// The entries of the sandbox outside the station's root.
TTree OutsideRoot();

// A broken property: prints what and aborts, so the fuzzer keeps the input.
void Check(bool holds, const char* what);
// No text the program writes may read "INF" or "NAN".
void CheckNoInfNan(std::string_view text, const char* what);

// The serial line of every port the module line opens: it answers the bytes
// given to it, in order, whatever was written; a read past them times out at
// once on the line's own clock, which every sleep of the module line moves on.
class TFakeLine : public platform::SerialStandIn, public platform::TickSource {
 public:
  // Installs itself as the ports' device and the line's clock.
  TFakeLine();
  ~TFakeLine() override;
  // Installs itself again (the targets of one process each have a line)
  // and plays `bytes` from the start.
  void Play(std::string_view bytes);
  void Install();

  bool Open(const std::string& device, int rate) override;
  bool Write(uint8_t byte) override;
  int Read(int timeoutMs) override;
  platform::TickClock::time_point Now() override;
  void Sleep(std::chrono::milliseconds span) override;

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  platform::TickClock::duration elapsed_{};
};

}  // namespace fuzz
