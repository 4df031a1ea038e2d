#pragma once
// The search of a typed password among the password table's slots, on a
// thread of its own: each slot costs a key derivation, and the operator
// types on while it runs. Only the newest text is searched: a text typed
// while a search runs replaces any other that waits, and the result of a
// search overtaken by newer typing is dropped.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/Records.h"

namespace station {

class TParolCheck : public QObject {
  Q_OBJECT

 public:
  explicit TParolCheck(QObject* Parent = nullptr);
  ~TParolCheck() override;

  // Searches Text in a copy of Table; the text is wiped once searched.
  void Check(const TParolTable& Table, int Code, std::string Text);
  // Drops the search under way and any that waits.
  void Cancel();
  // A search is under way or waits.
  bool Busy() const;
  // Searches run so far.
  int Searches() const { return searches_; }

  // On the thread of this object: the code the text was typed with and the
  // first slot that holds it (-1 none).
  std::function<void(int Code, int Slot)> OnChecked;

  // The first slot 0..9 of Table that holds Password, -1 when none does.
  static int FindSlot(const TParolTable& Table, const std::string& Password);

 private:
  struct TRequest {
    uint64_t Serial = 0;
    TParolTable Table;
    int Code = 0;
    std::string Text;
  };
  void Run();
  void Deliver(uint64_t Serial, int Code, int Slot);

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::optional<TRequest> waiting_;
  uint64_t serial_ = 0;  // of the newest request
  bool running_ = false;
  bool stop_ = false;
  std::atomic<int> searches_{0};
  std::thread worker_;
};

}  // namespace station
