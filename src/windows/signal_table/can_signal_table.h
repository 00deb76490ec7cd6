#pragma once

#include "can/can_frame.h"

#include <QWidget>

#include <optional>

class CANdbClusterList;
class CANdbMessage;
class CANdbSignal;
class PnxConfigGroup;
class QSlider;
class ZelKeyboardAwareTable;

/// The signals of one frame: name, raw and physical value, unit, and place in the range. An editable table has editors
/// and sliders, a read-only one bars.
///
/// It works on a copy of the frame, so its owner needs no lock for it and may delete the frame at any time.
class ZelCanSignalTable : public QWidget {
    Q_OBJECT

public:
    ZelCanSignalTable(QWidget* parent, const QString& name, bool editable);

    /// Null empties the table; give it before the databases are deleted.
    void set_candb_cluster(const CANdbClusterList* databases);
    /// Shows the frame, or nothing for null. Its message is that of the database key (see netdb/keys.h), if one is
    /// given and known, and otherwise that of its identifier.
    void set_can_data(const CanFrame* frame, std::optional<uint32_t> database_key = {});
    /// Commits what an open editor holds. Call it before turning to another frame.
    void end_edit();

    void write_column_widths(PnxConfigGroup& group) const;
    void read_column_widths(const PnxConfigGroup& group);

signals:
    /// The user has set a signal; `frame` is the table's copy with the new value in it.
    void can_data_changed(const CanFrame& frame, const CANdbSignal& signal);

private:
    const CANdbMessage* find_message() const;
    void message_selected(const CANdbMessage* message);
    const CANdbSignal& signal_at(int row) const;
    /// Gives rows to exactly the signals that the multiplexors select. The other rows stay as they are.
    void update_rows();
    void add_row(const CANdbSignal& signal);
    QSlider* make_slider(const CANdbSignal& signal);
    void update_table_from_data();
    void update_row(int row);

    void value_changed(int row, int column, const QString& text);
    void set_signal_raw_value(const CANdbSignal& signal, int slider_value);
    void report_edit(const CANdbSignal& signal);

    const bool editable_;
    ZelKeyboardAwareTable* table_;
    const CANdbClusterList* databases_ = nullptr;
    const CANdbMessage* message_ = nullptr;
    std::optional<CanFrame> frame_;
    std::optional<uint32_t> database_key_;
    bool auto_adjust_ = true; ///< fit the columns to the next message
};
