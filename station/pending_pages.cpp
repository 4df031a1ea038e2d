// Steps of the window's creation, full refresh and destruction that belong to
// pages and clients not built yet. Each is empty until its page is built;
// building a page moves its steps out of this file into the page's own source.
#include "station/UQen.h"
#include "station/pages/OperPage.h"

// Creation.
void TFQen::FillModTypes() {}      // hidden module re-initialisation control
void TFQen::PathsSetUp() {}        // file-paths grid
void TFQen::SoundGridSetUp() {}    // sound grid layout
void TFQen::ShowLineSettings() {}  // module-line folder and mapping text
void TFQen::ReadSettings() {}      // "final.ini"
void TFQen::StartSounds() {}       // play counters, WAV reader, sounds allowed

// Full refresh.
// The state panels' pass of the alarm sounds: each panel on queues its kind,
// each panel off resets its kind's play count; then the list is written.
void TFQen::QueueSounds(const std::vector<station::TPanelState>&) {}

// The module line's traffic on "Обмен".
void TFQen::ShowLamExchange(int) {}

// Destruction.
void TFQen::WriteSettings() {}       // "final.ini"
void TFQen::FreeWaveReader() {}
