// Steps of the window's creation, full refresh and destruction that belong to
// pages and clients not built yet. Each is empty until its page is built;
// building a page moves its steps out of this file into the page's own source.
#include "station/UQen.h"

// Creation.
void TFQen::FillModTypes() {}      // hidden module re-initialisation control
void TFQen::OperSetUp() {}         // combos, number of lines, bar titles, bars and axis
void TFQen::ControlSetUp() {}      // device and period lists, file paths, grids, trend chart, sound grid
void TFQen::SetKeyColumn() {}      // manual-key column of the instantaneous grid
void TFQen::ConstSetUp() {}        // constants pages: layout, labels and values
void TFQen::ShowLineSettings() {}  // calibration command, module-line folder and mapping text, key rows
void TFQen::ReadSettings() {}      // "final.ini"
void TFQen::ShowKdTpr() {}         // mean K-factor of line 1
void TFQen::ActivateBars() {}      // both bar series active
void TFQen::StartSounds() {}       // play counters, WAV reader, sounds allowed

// Full refresh.
void TFQen::OperRefresh() {}     // value table, bars, axis, state panels and their sounds
void TFQen::ControlRefresh() {}  // grids, leading instruments, trend chart, instant station panels

// The module line's traffic on "Обмен".
void TFQen::ShowLamExchange(int) {}

// Destruction.
void TFQen::WriteSettings() {}       // "final.ini"
void TFQen::FreeWaveReader() {}
