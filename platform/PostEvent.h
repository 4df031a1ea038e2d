#pragma once
// Posting an event to an object's thread from any thread (the system's
// PostMessage to a hidden window). Qt's event queue orders the poster's
// writes before the receiver's reads, but that happens inside the Qt
// library, which ThreadSanitizer does not see; the two halves below announce
// the hand-over to it so that a sanitized build checks our own code only.
// The receiver calls TakePostedEvent first thing in its customEvent.
#include <QCoreApplication>
#include <QEvent>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace platform {

inline void PostEvent(QObject* receiver, QEvent* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(event);
#endif
  QCoreApplication::postEvent(receiver, event);
}

inline void TakePostedEvent(QEvent* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(event);
#else
  (void)event;
#endif
}

}  // namespace platform
