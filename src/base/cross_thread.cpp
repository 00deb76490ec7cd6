#include "base/cross_thread.h"

#include <QCoreApplication>

#ifdef __SANITIZE_THREAD__
extern "C" {
void AnnotateIgnoreReadsBegin(const char* file, int line);
void AnnotateIgnoreReadsEnd(const char* file, int line);
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);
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

} // namespace

void post_across_threads(QObject* receiver, std::unique_ptr<QEvent> event)
{
    QEvent* const queued = event.release();
    const QueueAccess queue;
    QCoreApplication::postEvent(receiver, queued);
}

void call_across_threads(QObject* context, std::function<void()> call)
{
    const QueueAccess queue;
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}
