#pragma once
// The alarm checks of one metering cycle: the station, every line, the
// quality block and the instruments against their limits, and the discrete
// states against their active values. Alarms are edge-triggered: one memory
// byte per condition makes each appearance and each clearing give exactly
// one alarm line; the checks also keep the station alarm flags that the
// status lines and the window read.
#include <functional>
#include <string>

#include "engine/QenState.h"

namespace qen {

// Receives the text of each alarm raised or cleared, in the order of the checks.
using TAlarmSink = std::function<void(const std::string& Text)>;

// Runs every check once, in order: station, lines, quality block,
// densitometers, viscometers, discrete states.
void CheckAlarms(TQenState& D, const TAlarmSink& Sink);

}  // namespace qen
