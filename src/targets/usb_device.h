#pragma once

#include "targets/bulkusb_api.h"

#include <QLibrary>
#include <QStringList>

#include <memory>
#include <span>

class ZelSignalIf;

/// One channel of a USB bulk device.
class UsbDevice {
public:
    /// The outcome of the last call.
    enum Status { ok = 0, failed = 1, no_library = 2, no_more_data = 4, removed = 5 };

    virtual ~UsbDevice() = default;

    /// The names of all channels.
    virtual QStringList enumerate() = 0;
    virtual int status() const = 0;
    /// An empty name opens the first channel; a name that is not listed opens none and fails.
    virtual int open(const QString& name) = 0;
    virtual int close() = 0;
    /// The library adds to the descriptor's count whenever data can be read.
    virtual int set_notification_event(int event_descriptor) = 0;
    virtual int write(std::span<const uint8_t> data) = 0;
    virtual int read(std::span<uint8_t> buffer, int& received) = 0;
};

/// A channel of a device behind the library "bulkusb", loaded from the program's directory first and then from the
/// loader's search path.
class BulkUsbDevice final : public UsbDevice {
public:
    static constexpr int open_parameter = 32;
    static constexpr int name_size = 200;
    static constexpr int callback_events = 2;

    /// `library` is a name or a path; the owner takes the error lines.
    BulkUsbDevice(const ZelSignalIf& owner, const QString& library = "bulkusb");
    ~BulkUsbDevice() override;

    bool is_loaded() const { return library_ != nullptr; }

    QStringList enumerate() override;
    int status() const override;
    int open(const QString& name) override;
    int close() override;
    int set_notification_event(int event_descriptor) override;
    int write(std::span<const uint8_t> data) override;
    int read(std::span<uint8_t> buffer, int& received) override;

private:
    struct EntryPoints {
        bulkusbInitialize_t initialize = nullptr;
        bulkusbDeinitialize_t deinitialize = nullptr;
        bulkusbEnumerate_t enumerate = nullptr;
        bulkusbGetChannelCount_t channel_count = nullptr;
        bulkusbGetChannelName_t channel_name = nullptr;
        bulkusbOpen_t open = nullptr;
        bulkusbClose_t close = nullptr;
        bulkusbSetNotificationEvent_t set_notification_event = nullptr;
        bulkusbRead_t read = nullptr;
        bulkusbWrite_t write = nullptr;
        bulkusbSetCallback_t set_callback = nullptr; ///< the only one that may be missing
    };

    bool load(const QString& library);
    bool resolve();
    QString channel_name(int index);

    const ZelSignalIf& owner_;
    std::unique_ptr<QLibrary> library_;
    EntryPoints entry_;
    int channel_ = -1;
    int last_result_ = 0;
};
