#pragma once

#include "base/signal_value.h"
#include "interfaces/signal_registration.h"

#include <QTreeWidgetItem>

#include <memory>
#include <mutex>
#include <optional>
#include <span>

class MemoryImage;
class PhCoding;
class PhEntity;
class ZelSignal;

/// Keeps the latest value of a signal for a row of the diagnostics window. The bus's or the interface's thread
/// writes it, the GUI thread takes it.
class DiagValueConsumer : public ZelSignalConsumer {
public:
    explicit DiagValueConsumer(ZelSignal* signal) : signal_(signal) {}

    void process_value(const ZelSignalValue& value) override;
    ZelSignal* signal() const override { return signal_; }

    /// The value that came since the last call, if one did.
    std::optional<ZelSignalValue> take_changed();

private:
    ZelSignal* signal_;
    mutable std::mutex mutex_;
    ZelSignalValue last_value_;
    bool changed_ = true;
};

/// The coding by which an entity's bytes are stored: its record layout's, else its own.
const PhCoding* diag_storage_coding(const PhEntity& entity);
/// The bytes that the coding takes, rounded up; 0 without a coding.
int diag_byte_size(const PhCoding* coding);

/// A row of the "Values" tab: one signal of the interface, with its address, size, value and raw bytes.
class DiagValueItem : public QTreeWidgetItem {
public:
    enum Column { name, address, size, comment, value, raw_data, column_count };
    static constexpr int max_raw_bytes = 256;

    /// Holds a use of the signal for as long as the row lives.
    explicit DiagValueItem(ZelSignal& signal);
    ~DiagValueItem() override;
    DiagValueItem(const DiagValueItem&) = delete;
    DiagValueItem& operator=(const DiagValueItem&) = delete;

    ZelSignal& signal() const { return signal_; }
    const std::shared_ptr<DiagValueConsumer>& consumer() const { return consumer_; }
    bool is_valid() const { return valid_; }

    /// Name, size and icon.
    void show_signal();
    /// Address and raw bytes from the image and, with `with_value`, a value that came.
    void refresh(const MemoryImage& image, bool with_value);
    /// Takes the signal's validity over and drops the child rows.
    void revalidate();

private:
    ZelSignal& signal_;
    std::shared_ptr<DiagValueConsumer> consumer_;
    bool valid_ = true;
};

/// "00 01 ... 0f\n10 ..." : two digits and a blank a byte, sixteen bytes a line.
QString diag_raw_text(std::span<const uint8_t> bytes);
