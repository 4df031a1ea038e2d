#include "platform/Ticks.h"

#include <atomic>
#include <thread>

namespace platform {
namespace {

std::atomic<TickSource*> gSource{nullptr};

}  // namespace

TickClock::time_point TickNow() {
  TickSource* source = gSource.load();
  return source != nullptr ? source->Now() : TickClock::now();
}

void TickSleep(std::chrono::milliseconds span) {
  if (TickSource* source = gSource.load()) source->Sleep(span);
  else std::this_thread::sleep_for(span);
}

void SetTickSource(TickSource* source) { gSource.store(source); }

}  // namespace platform
