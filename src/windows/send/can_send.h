#pragma once

#include "windows/action_table/action_window.h"

#include <QPointer>

class CANdbSignal;
class SendRow;
class ZelSignalTableDock;
struct CanFrame;

/// The send window: frames that go out by button, cyclically, on keys and on triggers, with a table below in which the
/// signals of the current row are edited.
class ZelCanSend : public ZelActionWindow {
    Q_OBJECT

public:
    explicit ZelCanSend(QWidget* parent = nullptr);
    ~ZelCanSend() override;

    /// The row is on the first CAN interface, or else on the first LIN interface.
    void add_message() override;

    void setCaption(const QString& text) override;
    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;
    void database_reload_start(const QString& interface_name) override;
    void database_reload_finished(const QString& interface_name) override;

private:
    static Layout table_layout();
    void set_editors();
    void create_signal_table();
    std::unique_ptr<ZelActionRow> create_row() override;

    void message_data_changed();
    void update_signal_table();
    void show_signals_of(SendRow* row);
    void data_from_signal_table_changed(const CanFrame& frame, const CANdbSignal& signal);

    ZelSignalTableDock* signal_dock_;
    QPointer<SendRow> signal_row_; ///< the row whose frame the signal table shows
};

/// Adds the window type "CanSend".
void register_send_window();
