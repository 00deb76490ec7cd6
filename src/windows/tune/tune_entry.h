#pragma once

#include "core/data_window/signal_display_list.h"

#include <mutex>
#include <optional>

/// One row of a tune window: the value received last, the one shown, and the one that the user wants to write.
/// Only `process_value` runs outside the GUI thread.
class ZelTuneEntry : public ZelSignalDisplayEntry {
public:
    using ZelSignalDisplayEntry::ZelSignalDisplayEntry;

    void process_value(const ZelSignalValue& value) override;
    /// Makes the value received last the shown one. True when that changes it.
    bool show_latest_value();

    /// The number base of integer values. Anything but 2 and 16 is taken as 10.
    int base() const { return base_; }
    void set_base(int base);

    bool is_real() const;
    bool is_editable() const;
    /// The user has changed the value, and it is not written yet.
    bool is_edited() const { return edited_; }
    /// Edited, and of a signal that can be written.
    bool awaits_commit() const;

    /// The row's value: the edited one, else the shown one; by its name when the signal has one for it.
    QString value_text() const;
    /// Starts from the shown value unless the row is edited already, and answers the text for the value field.
    QString begin_edit();
    /// A text that is no number changes nothing.
    void edit(const QString& text);
    void step(int distance);
    /// Writes an edited value to the signal. One that the interface refuses stays edited.
    void commit();

private:
    bool is_integer() const;
    QString number_text(double number) const;

    std::mutex mutex_;
    std::optional<double> latest_value_; ///< received and not shown yet; guarded by the mutex

    double shown_value_ = 0;
    double edit_value_ = 0;
    bool edited_ = false;
    int base_ = 10;
};

/// A display list of `ZelTuneEntry`.
class ZelTuneSignalList : public ZelSignalDisplayList {
public:
    ZelTuneSignalList();

    /// Null for a row that is out of range.
    ZelTuneEntry* entry(int row) const { return static_cast<ZelTuneEntry*>(at(row)); }
    ZelTuneEntry* current_entry() const { return static_cast<ZelTuneEntry*>(current()); }

protected:
    std::shared_ptr<ZelSignalDisplayEntry> create_entry(ZelSignal* signal) override;
};
