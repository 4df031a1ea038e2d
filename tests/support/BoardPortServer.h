#pragma once
// Serves the ports of simulated link boards on a Unix socket, so that a
// station program in a process of its own drives them as its boards
// (QEN_BOARD_PORTS, platform::RemoteBoardPorts). Every connection is served
// on a thread of its own against the one port access; a program that ends
// leaves the boards as they are for the next one.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/PortIo.h"

namespace testsupport {

class BoardPortServer {
 public:
  BoardPortServer(std::string path, std::shared_ptr<platform::PortIo> ports);
  ~BoardPortServer();
  BoardPortServer(const BoardPortServer&) = delete;
  BoardPortServer& operator=(const BoardPortServer&) = delete;

  const std::string& Path() const { return path_; }

 private:
  void Accept();
  void Serve(int fd);

  std::string path_;
  std::shared_ptr<platform::PortIo> ports_;
  int listen_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace testsupport
