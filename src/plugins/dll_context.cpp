/*
 * Loads a plug-in's shared library, looks up its exports and shields the program from exceptions
 * in the calls made here. load() opens the module, fills the entry points and hands over the
 * handle and host functions; clear() undoes this. Contexts enter one process-wide set when
 * constructed. A Call looks its pointer up there and counts itself, while the destructor removes
 * the context from the set, waits for the count to reach zero and only then unloads.
 */
#include "plugins/dll_context.h"

#include "plugins/dll_api.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <condition_variable>
#include <tuple>
#include <unordered_set>
#include <utility>

Q_LOGGING_CATEGORY(plugin_log, "zel.plugins", QtWarningMsg)

namespace {

std::unordered_set<const ZelDllContext*>& live_contexts()
{
    static std::unordered_set<const ZelDllContext*> contexts;
    return contexts;
}

std::mutex& calls_ended_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& calls_ended()
{
    static std::condition_variable condition;
    return condition;
}

// Canonical paths are compared, so two names that lead to one file through a symbolic link count
// as the same. The caller's own context is in the set too, hence the test against self.
bool loaded_elsewhere(const QString& file, const ZelDllContext* self)
{
    const std::shared_lock lock(ZelDllContext::live_mutex());
    return std::ranges::any_of(live_contexts(), [&](const ZelDllContext* context) {
        return context != self && context->is_loaded() && QFileInfo(context->file()).canonicalFilePath() == file;
    });
}

// QLibrary::resolve() loads the library on first use, so load() has no separate step for it and
// tests isLoaded() only afterwards. A missing export gives a null pointer.
template <typename Function>
void resolve(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    // The names line up, as they did in the debugger's output.
    qCDebug(plugin_log, "p_%-27s=%p", name, reinterpret_cast<void*>(function));
}

template <typename Call>
void guarded(Call call)
{
    try {
        call();
    } catch (...) {
        qCWarning(plugin_log, "A plug-in let an exception out");
    }
}

} // namespace

bool ZelDllEntryPoints::is_complete() const
{
    return open_internal && set_function && open && close && start && stop;
}

std::shared_mutex& ZelDllContext::live_mutex()
{
    static std::shared_mutex mutex;
    return mutex;
}

ZelDllContext::Call::Call(ZelDllContext* context)
{
    // The lookup and the increment share one lock, which the destructor needs exclusively to
    // remove the context. So a call is either counted before the removal, and waited for, or finds
    // nothing and stays false.
    const std::shared_lock lock(live_mutex());
    if (context && live_contexts().contains(context)) {
        context->calls_.fetch_add(1, std::memory_order_acquire);
        context_ = context;
    }
}

ZelDllContext::Call::~Call()
{
    // Once the count is down the context may go, so only the shared lock and condition are used after it.
    if (context_ && context_->calls_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Taking the mutex before notifying keeps the wake-up from falling between the
        // destructor's test of the count and its sleep, where it would be lost.
        const std::scoped_lock lock(calls_ended_mutex());
        calls_ended().notify_all();
    }
}

ZelDllContext::ZelDllContext(ZelDllIf* owner_interface) : owner(owner_interface)
{
    const std::unique_lock lock(live_mutex());
    live_contexts().insert(this);
}

// Must not run inside a host function that holds a Call on this context, since it would wait for
// its own caller.
ZelDllContext::~ZelDllContext()
{
    {
        const std::unique_lock lock(live_mutex());
        live_contexts().erase(this);
    }
    {
        // No call starts now; those that have, perhaps on threads of the plug-in, end first.
        std::unique_lock lock(calls_ended_mutex());
        calls_ended().wait(lock, [this] { return calls_.load(std::memory_order_acquire) == 0; });
    }
    clear();
}

bool ZelDllContext::is_loaded() const
{
    return library_ && library_->isLoaded();
}

void ZelDllContext::clear()
{
    // The pointers lead into the module, so they go before it does. The temporary folder goes
    // after it, once the copied file is no longer in use.
    entry = {};
    if (library_) {
        // Deleting the object would leave the module loaded.
        library_->unload();
        library_.reset();
    }
    copy_folder_.reset();
    file_.clear();
    properties.clear();
}

bool ZelDllContext::load(const QString& file_name, bool private_copy)
{
    clear();
    if (file_name.isEmpty())
        return false;
    // The loader searches its own places for a bare name, but not the current directory.
    file_ = QFileInfo(file_name).absoluteFilePath();
    QString path = file_;
    // Opening one file twice gives the same module with the same globals, so a second context
    // needs another file. If the copying fails, path still names the original.
    if (private_copy && loaded_elsewhere(QFileInfo(file_).canonicalFilePath(), this)) {
        copy_folder_ = std::make_unique<QTemporaryDir>();
        const QString copy = copy_folder_->filePath(QFileInfo(file_).fileName());
        if (copy_folder_->isValid() && QFile::copy(file_, copy))
            path = copy;
    }

    library_ = std::make_unique<QLibrary>(path);
    // In the order of the debugger's lines.
    const auto exports = std::tuple{
        std::pair{"zelOnOpenInternal", &ZelDllEntryPoints::open_internal},
        std::pair{"zelOnSetFunPtr", &ZelDllEntryPoints::set_function},
        std::pair{"zelOnOpen", &ZelDllEntryPoints::open},
        std::pair{"zelOnClose", &ZelDllEntryPoints::close},
        std::pair{"zelOnStart", &ZelDllEntryPoints::start},
        std::pair{"zelOnStop", &ZelDllEntryPoints::stop},
        std::pair{"zelOnCanMessage", &ZelDllEntryPoints::can_message},
        std::pair{"zelOnMenuId", &ZelDllEntryPoints::menu_id},
        std::pair{"zelOnCanGetNumberOfChannels", &ZelDllEntryPoints::channel_count},
        std::pair{"zelOnCanGetChannelName", &ZelDllEntryPoints::channel_name},
        std::pair{"zelOnInterfaceVersionGet", &ZelDllEntryPoints::version},
        std::pair{"zelOnApplicationTitleGet", &ZelDllEntryPoints::title},
    };
    std::apply([&](const auto&... named) { (resolve(*library_, named.first, entry.*named.second), ...); }, exports);
    if (!library_->isLoaded()) {
        qCDebug(plugin_log, "%s", qUtf8Printable(library_->errorString()));
        return false;
    }

    // The handle comes before the functions that take it. Each host function is passed in its own
    // guarded call, so an exception at one does not keep the rest from the plug-in.
    if (entry.open_internal)
        guarded([&] { entry.open_internal(this); });
    if (entry.set_function) {
        for (const ZelDllFunction& function : dll_host_functions())
            guarded([&] { entry.set_function(function.id, function.address); });
    }
    return true;
}

void ZelDllContext::call_open()
{
    if (is_loaded() && entry.open)
        guarded(entry.open);
}

void ZelDllContext::call_close()
{
    if (entry.close)
        guarded(entry.close);
}

void ZelDllContext::call_start()
{
    if (entry.start)
        guarded(entry.start);
}

void ZelDllContext::call_stop()
{
    if (entry.stop)
        guarded(entry.stop);
}

void ZelDllContext::call_menu_id(int id)
{
    if (entry.menu_id)
        guarded([&] { entry.menu_id(id); });
}
