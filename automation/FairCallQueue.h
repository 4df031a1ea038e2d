#pragma once
// The calls of the automation clients, served one at a time and in turn by
// client: each client waiting has one call served before any client has a
// second, so that a client that sends many calls at once (and perhaps never
// reads the replies) holds up the others by one call at most. A client has
// at most a bounded number of calls waiting; more are refused at once, so
// that no client can fill the program's memory with calls or their replies.
//
// One call is served per turn of the event loop, so that the calls that came
// meanwhile join the turns before the next is served.
#include <QHash>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

namespace platform {

class FairCallQueue : public QObject {
 public:
  using Call = std::function<void()>;

  explicit FairCallQueue(int perClient, QObject* parent = nullptr) : QObject(parent), perClient_(perClient) {}

  // Queues a call of the client; false (and nothing queued) when the client
  // has the most calls waiting it may have.
  bool Queue(const QString& client, Call call);
  // Drops the calls of a client that has left.
  void Forget(const QString& client);
  int Waiting(const QString& client) const;

 private:
  void ServeNext();
  void Post();

  const int perClient_;
  std::deque<QString> turns_;  // the clients with calls waiting, in the order of their turns
  QHash<QString, std::deque<Call>> waiting_;
  bool posted_ = false;
};

}  // namespace platform
