// The relay between a connection and the bus, with a socket of the test's
// own as the bus and a plain socket of this process as the toolkit's side.
#include "automation/BusRelay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnv.h"

namespace {

using platform::BusRelay;

// The losses the relay tells of, waited for as they come.
class Losses {
 public:
  BusRelay::Lost Hook() {
    return [this](BusRelay::Loss why) {
      std::lock_guard lock(mutex_);
      told_.push_back(why);
      changed_.notify_all();
    };
  }
  std::vector<BusRelay::Loss> AwaitOne() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, testsupport::kWait, [&] { return !told_.empty(); });
    return told_;
  }
  std::vector<BusRelay::Loss> Now() {
    std::lock_guard lock(mutex_);
    return told_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<BusRelay::Loss> told_;
};

int UnixSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

// Reads until the peer ends the stream; false when it does not in time.
bool AwaitEnd(int fd) {
  char block[4096];
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(testsupport::kWait.count())) <= 0) return false;
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n <= 0) return true;
  }
}

// A relay between a bus socket of the test's own, under `folder`, and the
// toolkit's side, past the end of the set-up.
class RelayRig {
 public:
  explicit RelayRig(const std::string& folder) {
    const std::string path = folder + "/bus";
    listener_ = UnixSocket();
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::strncpy(at.sun_path, path.c_str(), sizeof at.sun_path - 1);
    ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(listener_, 1) == 0;
    relay = std::make_unique<BusRelay>(
        "unix:path=" + path,
        platform::BusFrames::Owner{[](const platform::BusHeader&) { return false; },
                                   [](const platform::BusFrames::Swallowed&) {}},
        losses.Hook());
    bus = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // The toolkit's side: the relay's abstract address, then the end of the set-up.
    toolkit = UnixSocket();
    const std::string name = relay->Address().substr(std::strlen("unix:abstract="));
    sockaddr_un relayAt{};
    relayAt.sun_family = AF_UNIX;
    std::memcpy(relayAt.sun_path + 1, name.data(), name.size());
    char begin[7];
    ok_ = ok_ && relay->Ok() && bus >= 0 &&
          ::connect(toolkit, reinterpret_cast<sockaddr*>(&relayAt),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0 &&
          ::write(toolkit, "BEGIN\r\n", 7) == 7 && ::recv(bus, begin, sizeof begin, MSG_WAITALL) == 7;
  }
  ~RelayRig() {
    relay.reset();
    for (int fd : {listener_, bus, toolkit})
      if (fd >= 0) ::close(fd);
  }
  RelayRig(const RelayRig&) = delete;
  RelayRig& operator=(const RelayRig&) = delete;

  bool Ok() const { return ok_; }
  void CloseBus() {
    ::close(bus);
    bus = -1;
  }

  Losses losses;
  std::unique_ptr<BusRelay> relay;
  int bus = -1, toolkit = -1;

 private:
  int listener_ = -1;
  bool ok_ = false;
};

TEST(BusRelay, TheBusGoneIsToldOnceAndEndsTheToolkitsSide) {
  const struct {
    const char* name;
    std::string sent;  // what the bus sends before it goes; empty: it closes
    BusRelay::Loss why;
  } cases[] = {
      {"the bus closes", "", BusRelay::Loss::Closed},
      {"the bus sends bytes that are no message", std::string("X") + std::string(15, '\0'), BusRelay::Loss::Unframed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TestEnv env;
    RelayRig rig(env.dir());
    ASSERT_TRUE(rig.Ok());
    if (c.sent.empty())
      rig.CloseBus();
    else
      ASSERT_EQ(::write(rig.bus, c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    EXPECT_TRUE(AwaitEnd(rig.toolkit));
    EXPECT_EQ(rig.losses.AwaitOne(), std::vector<BusRelay::Loss>{c.why});
  }
}

// A bus that reads nothing more fills the relay's writes; its end still
// comes at once, and tells of no loss.
TEST(BusRelay, ABusThatNoLongerReadsHoldsUpNoEnd) {
  testsupport::TestEnv env;
  RelayRig rig(env.dir());
  ASSERT_TRUE(rig.Ok());
  ASSERT_EQ(::fcntl(rig.toolkit, F_SETFL, O_NONBLOCK), 0);
  const std::string block(64 * 1024, 'x');
  // Written until the toolkit's side stays full: the relay then waits on the bus.
  for (;;) {
    if (::send(rig.toolkit, block.data(), block.size(), MSG_NOSIGNAL) > 0) continue;
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
    pollfd wait{rig.toolkit, POLLOUT, 0};
    if (::poll(&wait, 1, 200) == 0) break;
  }
  auto ended = std::async(std::launch::async, [&] { rig.relay.reset(); });
  const bool ready = ended.wait_for(testsupport::kWait) == std::future_status::ready;
  EXPECT_TRUE(ready) << "the relay waits on the bus";
  // A relay stuck in its write is let go of by the bus's end.
  if (!ready) rig.CloseBus();
  ended.wait();
  EXPECT_TRUE(rig.losses.Now().empty());
}

}  // namespace
