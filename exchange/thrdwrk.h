#pragma once
// The worker thread of the module line: the only place where poll cycles and
// the request sweep run. It starts running when it is made and repeats
// RunRequests then RunCycle until it is asked to terminate; the pacing comes
// from CycleTick alone (prbr32.h).
//
// Between passes the worker sleeps until it is woken: every writer of the
// line's flags (a tick, a request, the pause, a suspension, the end) wakes
// it, so an idle line costs no wake-ups and a due cycle or a pending request
// is never delayed.
//
// Suspension is cooperative: the worker parks at its gate between passes and
// between the models of a cycle, never in the middle of a module exchange.
// Suspend returns once the worker is parked (or has ended); suspensions nest
// like a suspend count, each Resume lifts one. Terminate releases the gate,
// so closing the line never waits on a suspended worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// The priority ordinals of the platform's threads (tpNormal = 3). On Linux a
// worker below normal gets a higher nice value; above normal needs the right
// to lower it, and without that right the worker runs at normal priority.
enum TThreadPriority : int32_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Where the worker parks, and what wakes it.
class TWorkGate {
 public:
  // Worker side.
  void Pass();  // parks here while suspended and not released
  void Idle();  // sleeps until woken, suspended or released
  void Ended();

  // Other threads.
  // Ready for a new worker: not suspended, released, woken or ended.
  void Reset();
  void Suspend();  // waits until the worker is parked or has ended
  // Like Suspend, without waiting: the worker parks at its next gate.
  void AskSuspend();
  // While a suspension is asked for, waits until the worker is parked (or
  // has ended or been released), at most `limit`; at once otherwise.
  void AwaitAsked(std::chrono::milliseconds limit);
  void Resume();
  void Wake();
  void Release();
  bool Parked() const;
  // Waits until the worker has ended, at most `limit`; true when it has.
  bool AwaitEnded(std::chrono::milliseconds limit);
  // Suspended and parked (or ended): the worker stays off the line until the
  // next Resume.
  bool Held() const;
  // Called on the worker thread each time it comes to park (not under the
  // gate's lock). Set while no worker exists.
  void SetOnParked(std::function<void()> onParked) { onParked_ = std::move(onParked); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int32_t suspendCount_ = 0;
  bool parked_ = false;
  bool woken_ = false;
  bool released_ = false;
  bool ended_ = false;
  std::function<void()> onParked_;
};

class TWorkThread {
 public:
  // Starts the thread at once; it parks at `gate` and sleeps there, and
  // whoever owns the gate wakes it. `opening`, when given, runs first, before
  // any pass or park: the opening of the line's modules, whose exchanges
  // must not hold the GUI thread; it is given the thread, to stop early once
  // the thread is asked to terminate. False from it ends the thread.
  using TOpening = std::function<bool(const TWorkThread&)>;
  TWorkThread(TWorkGate& gate, TThreadPriority priority, TOpening opening = {});
  // Terminates and waits for the thread.
  ~TWorkThread();
  TWorkThread(const TWorkThread&) = delete;
  TWorkThread& operator=(const TWorkThread&) = delete;

  // Asks the loop to end after the pass it is in; releases the gate.
  void Terminate();
  // Waits until the thread has ended.
  void WaitFor();
  bool Terminated() const { return terminated_.load(); }

  // One pass of the loop. RunRequests: the request sweep while the line is
  // open (paused or not). RunCycle: a poll cycle when one is due and the line
  // is open and not paused; true when a cycle ran.
  void RunRequests();
  bool RunCycle();

 private:
  void Execute(TThreadPriority priority, const TOpening& opening);

  TWorkGate& gate_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};
