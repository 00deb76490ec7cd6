#pragma once

#include <functional>
#include <memory>

class QEvent;
class QObject;

// Qt guards each thread's event queue with a lock inside its library, which the thread sanitizer cannot look into. To
// it, the queue's own copying on two threads looks like a race. These two leave out of its view what Qt does while it
// queues, and nothing else; the waking of the receiving thread still orders what was written before with what that
// thread reads after.

/// QCoreApplication::postEvent, from any thread.
void post_across_threads(QObject* receiver, std::unique_ptr<QEvent> event);

/// Has `call` run later on the thread of `context`, from any thread; never if `context` is deleted first.
void call_across_threads(QObject* context, std::function<void()> call);
