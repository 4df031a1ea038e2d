// Steps of the metering cycle whose work is still to come. Each moves to the
// file of its concern when it is built.
#include "engine/QenCalcA.h"

void TQenCalcA::WriteReportFiles() {}

