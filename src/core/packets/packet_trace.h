/*
 * Declares a data window built around one packet display, with overrides that pass measurement,
 * configuration and interface events on to it. The window keeps no copy of the chosen interface;
 * the display is the one place to ask.
 */
#pragma once

#include "core/data_window/data_window.h"

class QComboBox;
class ZelPacketDisplay;
class ZelSearchControls;

/// Shows the packets of one interface's first packet channel.
class ZelPacketTrace : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelPacketTrace(QWidget* parent);

    ZelPacketDisplay& display() const { return *display_; }

    QString describe() const override;
    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void startup() override;
    void stop() override;
    void state_changed() override;
    void update_signals() override;

    void add_interface(const QString& interface_name) override;
    // Called while the interface still exists, since the display compares its name before letting
    // go of it.
    void remove_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill_toolbar();
    /// `leaving` names an interface that is about to be deleted.
    void update_source_list(const QString& leaving = {});
    void combo_selection_changed(int index);
    void search(const QString& text, bool upward);
    void show_context_menu(const QPoint& position);

    // A Qt child of this window, which deletes it; the reference from display() is valid no longer
    // than that.
    ZelPacketDisplay* display_;
    // This and the pointers below are null until the constructor calls fill_toolbar; state_changed
    // uses them without a check.
    QComboBox* interface_box_ = nullptr;
    QToolButton* time_format_button_ = nullptr;
    QToolButton* filter_button_ = nullptr;
    ZelSearchControls* search_controls_ = nullptr;
};

/// Adds the window type "PacketTrace".
void register_packet_trace_window();
