#pragma once
// A stand-in for the external link-board server: it owns "srv8363.My8363"
// on the session bus (its own connection, served on its own thread) and
// keeps the properties the link uses: the busy lock, the selected line, each
// line's open flag and rate. A rate message (CMD_8363 6 with [sub, rate code]) sets the
// selected line's rate and is acknowledged in RecvMessage_8363 unless rates
// are refused. The test process needs a QCoreApplication.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FakeSrv8363 {
 public:
  FakeSrv8363();
  ~FakeSrv8363();
  FakeSrv8363(const FakeSrv8363&) = delete;
  FakeSrv8363& operator=(const FakeSrv8363&) = delete;

  // False when the name could not be taken (no session bus).
  bool Registered() const { return registered_; }

  struct LineState {
    bool open = false;
    int32_t baud = 0;
  };
  LineState Line(int n) const;
  void RefuseRates(bool refuse);
  // "Get Name" / "Set Name value" for every property access, in order.
  std::vector<std::string> Calls() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  bool registered_ = false;
};

}  // namespace testsupport
