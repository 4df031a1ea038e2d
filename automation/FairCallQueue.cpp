#include "automation/FairCallQueue.h"

#include <algorithm>
#include <utility>

namespace platform {

bool FairCallQueue::Queue(const QString& client, Call call) {
  std::deque<Call>& calls = waiting_[client];
  if (static_cast<int>(calls.size()) >= perClient_) return false;
  if (calls.empty()) turns_.push_back(client);
  calls.push_back(std::move(call));
  Post();
  return true;
}

void FairCallQueue::Forget(const QString& client) {
  if (waiting_.remove(client) == 0) return;
  turns_.erase(std::remove(turns_.begin(), turns_.end(), client), turns_.end());
}

int FairCallQueue::Waiting(const QString& client) const {
  const auto it = waiting_.constFind(client);
  return it == waiting_.cend() ? 0 : static_cast<int>(it->size());
}

void FairCallQueue::Post() {
  if (posted_ || turns_.empty()) return;
  posted_ = true;
  QMetaObject::invokeMethod(this, &FairCallQueue::ServeNext, Qt::QueuedConnection);
}

void FairCallQueue::ServeNext() {
  posted_ = false;
  if (turns_.empty()) return;
  const QString client = std::move(turns_.front());
  turns_.pop_front();
  std::deque<Call>& calls = waiting_[client];
  Call call = std::move(calls.front());
  calls.pop_front();
  if (calls.empty()) waiting_.remove(client);
  else turns_.push_back(client);
  // Taken out before it runs: a call that runs the event loop itself may
  // see the next one served meanwhile, as calls always could.
  call();
  Post();
}

}  // namespace platform
