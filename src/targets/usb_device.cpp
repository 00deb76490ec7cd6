/*
 * Drives one USB channel through entry points looked up in a library that is loaded at run time.
 * The constructor loads, resolves and initializes; if one of the first two fails, the object stays
 * usable but has no library. The calls on the library leave their result in `last_result_`, which
 * `status()` translates into the codes that callers see. `channel_` holds the open handle, or -1,
 * and decides whether reading, writing and closing reach the library.
 */
#include "targets/usb_device.h"

#include "base/paths.h"
#include "interfaces/signal_if.h"
#include "targets/targets_log.h"

#include <QDir>

namespace {

int32_t bulkusb_callback(int32_t code, void* context)
{
    qCDebug(targets_log, "bulkusb_callback(): %d/%p", code, context);
    return 0;
}

// The pointer type is deduced from the field passed in, so the field's declaration alone fixes the
// signature. A missing symbol leaves the field null and gives false.
template <class Function>
bool take(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

} // namespace

BulkUsbDevice::BulkUsbDevice(const ZelSignalIf& owner, const QString& library) : owner_(owner)
{
    if (!load(library)) {
        qCDebug(targets_log, "USB-IF: Unable to load DLL 'bulkusb.dll'");
        owner_.log_error_printf("Unable to load DLL 'bulkusb.dll'\n");
        return;
    }
    if (!resolve()) {
        owner_.log_error_printf("Unable to resolve required function pointers\n");
        // Resolving stops at the first missing symbol, so earlier fields may already be set.
        // Clearing them keeps the destructor from calling `deinitialize` on a library that was
        // never initialized.
        entry_ = {};
        library_.reset();
        return;
    }
    entry_.initialize();
    entry_.enumerate();
}

BulkUsbDevice::~BulkUsbDevice()
{
    close();
    // The pointer is set only if everything required was resolved, so it also tells that
    // `initialize` ran. The channel has to be closed before this.
    if (entry_.deinitialize)
        entry_.deinitialize();
}

// A bare name is looked for beside the program first.
bool BulkUsbDevice::load(const QString& library)
{
    // For "bulkusb" the candidates are "libbulkusb.so" in the program's directory, then plain
    // "bulkusb", which QLibrary completes itself. A name with a slash is tried only as given.
    QStringList candidates{library};
    if (!library.contains('/'))
        candidates.prepend(QDir(application_directory()).filePath("lib" + library + ".so"));
    for (const QString& candidate : candidates) {
        auto loaded = std::make_unique<QLibrary>(candidate);
        if (loaded->load()) {
            library_ = std::move(loaded);
            return true;
        }
    }
    return false;
}

bool BulkUsbDevice::resolve()
{
    QLibrary& library = *library_;
    // The result is ignored because the callback is optional; the chain below fails at the first
    // symbol that is missing.
    take(library, "bulkusbSetCallback", entry_.set_callback);
    return take(library, "bulkusbInitialize", entry_.initialize) &&
           take(library, "bulkusbDeinitialize", entry_.deinitialize) &&
           take(library, "bulkusbEnumerate", entry_.enumerate) &&
           take(library, "bulkusbGetChannelCount", entry_.channel_count) &&
           take(library, "bulkusbGetChannelName", entry_.channel_name) && take(library, "bulkusbOpen", entry_.open) &&
           take(library, "bulkusbClose", entry_.close) &&
           take(library, "bulkusbSetNotificationEvent", entry_.set_notification_event) &&
           take(library, "bulkusbRead", entry_.read) && take(library, "bulkusbWrite", entry_.write);
}

// A null string when the library has no name for the channel.
QString BulkUsbDevice::channel_name(int index)
{
    std::array<char, name_size> buffer{};
    last_result_ = entry_.channel_name(index, buffer.data(), name_size);
    // Ends the text inside the buffer even if the library fills all 200 bytes, so at most 199
    // bytes of a name are used.
    buffer.back() = 0;
    return last_result_ == 0 ? QString::fromUtf8(buffer.data()) : QString();
}

QStringList BulkUsbDevice::enumerate()
{
    QStringList names;
    if (!library_)
        return names;
    entry_.enumerate();
    const int count = entry_.channel_count();
    for (int index = 0; index < count; ++index) {
        // Channels without a name are skipped, so a position in this list need not be the
        // channel's index. With channel 1 of three unnamed, the list holds channels 0 and 2 at
        // positions 0 and 1.
        if (const QString name = channel_name(index); !name.isNull())
            names.append(name);
    }
    return names;
}

int BulkUsbDevice::status() const
{
    if (!library_)
        return no_library;
    // The two specific codes are compared before the range check, so they keep their own status
    // even if they lie within it.
    if (last_result_ == bulkusb_result::no_more_data)
        return no_more_data;
    if (last_result_ == bulkusb_result::device_removed)
        return removed;
    if (last_result_ < 0 && last_result_ >= bulkusb_result::lowest_failure)
        return failed;
    return ok;
}

int BulkUsbDevice::open(const QString& name)
{
    if (!library_)
        return no_library;
    entry_.enumerate();
    // Starting at 0 for an empty name skips the search, as the loop runs only while the index is
    // negative. Otherwise -1 remains if no channel matches.
    int index = name.isEmpty() ? 0 : -1;
    const int count = entry_.channel_count();
    for (int i = 0; index < 0 && i < count; ++i) {
        if (channel_name(i) == name)
            index = i;
    }
    if (index < 0) {
        last_result_ = -1;
        return failed;
    }
    const int handle = entry_.open(index, open_parameter);
    // A handle of 3 is stored as result 0 and channel 3; a negative value is itself the error code
    // and leaves `channel_` unchanged.
    last_result_ = handle >= 0 ? 0 : handle;
    if (handle >= 0) {
        channel_ = handle;
        if (entry_.set_callback)
            entry_.set_callback(channel_, bulkusb_callback, callback_events, this);
    }
    return status();
}

int BulkUsbDevice::close()
{
    if (library_ && channel_ != -1) {
        last_result_ = entry_.close(channel_);
        // The handle is given up whatever the library answered, so a second close doesn't reach
        // the library.
        channel_ = -1;
    }
    return status();
}

int BulkUsbDevice::set_notification_event(int event_descriptor)
{
    if (channel_ != -1)
        last_result_ = entry_.set_notification_event(channel_, event_descriptor);
    return status();
}

int BulkUsbDevice::write(std::span<const uint8_t> data)
{
    if (channel_ != -1)
        last_result_ = entry_.write(channel_, data.data(), static_cast<int32_t>(data.size()));
    return status();
}

int BulkUsbDevice::read(std::span<uint8_t> buffer, int& received)
{
    if (channel_ != -1) {
        int32_t length = 0;
        last_result_ = entry_.read(channel_, buffer.data(), static_cast<int32_t>(buffer.size()), &length);
        // The caller cuts its buffer to this length, so it must stay within it: for 1024 bytes, a
        // reported 1500 becomes 1024 and -1 becomes 0.
        received = std::clamp<int>(length, 0, static_cast<int>(buffer.size()));
    }
    return status();
}
