#pragma once

#include "plugins/zel_plugin.h"
#include "widgets/property.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

class QLibrary;
class QTemporaryDir;
class ZelDllIf;

/// The exports of a plug-in; null where it has none.
struct ZelDllEntryPoints {
    void (*open_internal)(ZelDllContext*) = nullptr;
    void (*set_function)(int, void (*)()) = nullptr;
    void (*open)() = nullptr;
    void (*close)() = nullptr;
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
    void (*can_message)(int, unsigned, unsigned, int, const unsigned char*) = nullptr;
    void (*menu_id)(int) = nullptr;
    int (*channel_count)() = nullptr;
    int (*channel_name)(int, int, char*) = nullptr;
    int (*version)(int*, int*) = nullptr;
    int (*title)(int, char*) = nullptr;

    /// Whether all six that every plug-in must have are there.
    bool is_complete() const;
};

/// One loaded plug-in, as the plug-in sees it: the handle that it passes back to every host function.
///
/// The plug-in may read `state`, which therefore comes first. A context is live from its construction to its
/// destruction; the host functions refuse any other pointer, so a plug-in that keeps a context after it was deleted
/// does no harm.
struct ZelDllContext {
    enum State : int {
        created = ZEL_STATE_CREATED,
        opening = ZEL_STATE_OPENING,
        closing = ZEL_STATE_CLOSING,
        starting = ZEL_STATE_STARTING,
        running = ZEL_STATE_RUNNING,
        stopping = ZEL_STATE_STOPPING,
        open = ZEL_STATE_OPEN,
    };

    /// Null for the preview of a settings dialog, which only has its properties.
    explicit ZelDllContext(ZelDllIf* owner);
    ~ZelDllContext();
    ZelDllContext(const ZelDllContext&) = delete;
    ZelDllContext& operator=(const ZelDllContext&) = delete;

    /// Loads the file, gives the plug-in this context and every host function. With `private_copy` a file that some
    /// other context has loaded already is loaded from a copy of its own, whose globals it does not share. An empty
    /// name loads nothing. False when the file cannot be loaded.
    bool load(const QString& file_name, bool private_copy = false);
    /// Unloads the plug-in, without calling `zelOnClose`.
    void clear();
    bool is_loaded() const;
    /// The absolute name of the file that was loaded.
    const QString& file() const { return file_; }

    void set_state(State next) { state.store(next, std::memory_order_release); }

    /// Call into the plug-in. None lets an exception out, and none calls a missing export.
    void call_open();
    void call_close();
    void call_start();
    void call_stop();
    void call_menu_id(int id);

    std::atomic<int> state = created;
    ZelDllIf* const owner;
    QPropertyList properties;
    ZelDllEntryPoints entry;

    /// A host function's use of a context: true while the context is live, which it then stays until the call ends.
    class Call {
    public:
        explicit Call(ZelDllContext* context);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        explicit operator bool() const { return context_ != nullptr; }

    private:
        ZelDllContext* context_ = nullptr;
    };

    static std::shared_mutex& live_mutex();

private:
    /// Host calls in progress; deleting the context waits for them. A counter rather than a lock held through the
    /// call, since calls take the timer wheel and timers call host functions.
    std::atomic<int> calls_ = 0;
    std::unique_ptr<QTemporaryDir> copy_folder_;
    std::unique_ptr<QLibrary> library_;
    QString file_;
};
