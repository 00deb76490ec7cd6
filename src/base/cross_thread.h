#pragma once

#include <functional>
#include <memory>

class QEvent;
class QObject;

// Qt guards each thread's event queue with a lock inside its library, which the thread sanitizer cannot look into. To
// it, the queue's own copying on two threads looks like a race, and so does the receiving thread's reading of what the
// sender wrote before it queued. These two leave out of its view what Qt does while it queues, and tell it of the order
// that the lock gives.

/// Like QCoreApplication::postEvent, from any thread: the event reaches the receiver later on its thread, in the order
/// of its queue, and is dropped if the receiver is deleted first.
void post_across_threads(QObject* receiver, std::unique_ptr<QEvent> event);

/// Has `call` run later on the thread of `context`, from any thread; never if `context` is deleted first.
void call_across_threads(QObject* context, std::function<void()> call);
