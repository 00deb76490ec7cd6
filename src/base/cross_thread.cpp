#include "base/cross_thread.h"

#include <QCoreApplication>
#include <QEvent>

#ifdef __SANITIZE_THREAD__
extern "C" {
void AnnotateIgnoreReadsBegin(const char* file, int line);
void AnnotateIgnoreReadsEnd(const char* file, int line);
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);
void __tsan_acquire(void* address);
void __tsan_release(void* address);
}
#endif

namespace {

/// While it lives, the sanitizer checks no memory access of this thread; it still sees the synchronisation.
class QueueAccess {
public:
#ifdef __SANITIZE_THREAD__
    QueueAccess()
    {
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    }
    ~QueueAccess()
    {
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
#else
    QueueAccess() {}
#endif
    QueueAccess(const QueueAccess&) = delete;
    QueueAccess& operator=(const QueueAccess&) = delete;
};

/// Tell the sanitizer of an order that a lock inside Qt gives: what one thread did before `release` happens before what
/// another does after an `acquire` of the same address.
void release(void* address)
{
#ifdef __SANITIZE_THREAD__
    __tsan_release(address);
#else
    (void)address;
#endif
}

void acquire(void* address)
{
#ifdef __SANITIZE_THREAD__
    __tsan_acquire(address);
#else
    (void)address;
#endif
}

/// A queued call. The receiving thread takes it from its queue under the lock under which the sender put it in, and
/// so runs it after all that the sender did before. Qt frees it on whichever thread lets go of it last, which may be
/// the sender's, again ordered by a lock of its own. The call's own storage marks both orders for the sanitizer.
class QueuedCall {
public:
    explicit QueuedCall(std::function<void()> call) : call_(std::make_unique<std::function<void()>>(std::move(call)))
    {
        release(call_.get());
    }
    QueuedCall(QueuedCall&&) = default;
    QueuedCall& operator=(QueuedCall&&) = delete;
    ~QueuedCall()
    {
        if (call_)
            acquire(call_.get());
    }

    /// What the call holds goes on the receiving thread, right after it ran.
    void operator()()
    {
        acquire(call_.get());
        std::exchange(*call_, nullptr)();
        release(call_.get());
    }

private:
    std::unique_ptr<std::function<void()>> call_;
};

} // namespace

void post_across_threads(QObject* receiver, std::unique_ptr<QEvent> event)
{
    // As a call, which orders the reading of the event for the sanitizer too.
    call_across_threads(receiver, [receiver, event = std::shared_ptr<QEvent>(std::move(event))] {
        QCoreApplication::sendEvent(receiver, event.get());
    });
}

void call_across_threads(QObject* context, std::function<void()> call)
{
    QueuedCall queued(std::move(call));
    const QueueAccess queue;
    QMetaObject::invokeMethod(context, std::move(queued), Qt::QueuedConnection);
}
