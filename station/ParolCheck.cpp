/*
 * Searches a typed password among the table's slots on one worker thread and hands the result back
 * on the object's thread. Check stores the newest request under the lock, wiping the text of any
 * request still waiting, and wakes the worker. The worker searches outside the lock, wipes the
 * text and queues Deliver. Check and Cancel each advance serial_, and Deliver drops any result
 * whose serial is no longer the newest.
 */
#include "station/ParolCheck.h"

#include <algorithm>

#include "engine/ParolHash.h"

namespace station {

namespace {

void Wipe(std::string& Text) {
  // The characters are overwritten before the string is cleared, so they do not stay in its
  // buffer.
  std::fill(Text.begin(), Text.end(), '\0');
  Text.clear();
}

}  // namespace

// worker_ is declared after every member that Run uses, so those members are constructed before
// the thread starts.
TParolCheck::TParolCheck(QObject* Parent) : QObject(Parent), worker_([this] { Run(); }) {}

TParolCheck::~TParolCheck() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    if (waiting_) Wipe(waiting_->Text);
  }
  wake_.notify_one();
  worker_.join();
}

int TParolCheck::FindSlot(const TParolTable& Table, const std::string& Password) {
  if (Password.empty()) return -1;
  for (int slot = 0; slot < TParolTable::kSlots; ++slot)
    if (qen::SlotHolds(Table.Slot[slot], Password)) return slot;
  return -1;
}

void TParolCheck::Check(const TParolTable& Table, int Code, std::string Text) {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    if (waiting_) Wipe(waiting_->Text);
    waiting_ = TRequest{++serial_, Table, Code, std::move(Text)};
  }
  wake_.notify_one();
}

void TParolCheck::Cancel() {
  const std::lock_guard<std::mutex> guard(lock_);
  // Advancing the serial makes Deliver drop the result of a search that is still running.
  ++serial_;
  if (waiting_) Wipe(waiting_->Text);
  waiting_.reset();
}

bool TParolCheck::Busy() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return running_ || waiting_.has_value();
}

void TParolCheck::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    wake_.wait(guard, [this] { return stop_ || waiting_.has_value(); });
    if (stop_) return;
    TRequest request = std::move(*waiting_);
    waiting_.reset();
    running_ = true;
    guard.unlock();
    const int slot = FindSlot(request.Table, request.Text);
    ++searches_;
    Wipe(request.Text);
    // Queued to this object's thread; dropped there when newer typing overtook it.
    QMetaObject::invokeMethod(
        this, [this, serial = request.Serial, code = request.Code, slot] { Deliver(serial, code, slot); },
        Qt::QueuedConnection);
    guard.lock();
    running_ = false;
  }
}

void TParolCheck::Deliver(uint64_t Serial, int Code, int Slot) {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    // A later Check or Cancel has moved serial_ on, so this result is stale.
    if (Serial != serial_) return;
  }
  if (OnChecked) OnChecked(Code, Slot);
}

}  // namespace station
