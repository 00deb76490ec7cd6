#pragma once

#include "core/data_window/data_window.h"

class QLineEdit;
class ZelNumberBaseValidator;
class ZelSignalView;

/// Lists signals with their values, and writes the values that the user types or steps in the tool bar.
class ZelTune : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelTune(QWidget* parent = nullptr);

    ZelSignalDisplayList* signal_display_list() override;
    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void startup() override;
    void state_changed() override;
    void update_signals() override;
    void signal_changed(const QString& interface_name, const QString& signal_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_tool_bar();
    void edit_value(const QString& text);
    void edit_allowed(bool allowed);

    ZelSignalView* const view_;
    ZelNumberBaseValidator* const validator_;
    QLineEdit* value_edit_ = nullptr;
    QToolButton* decrement_button_ = nullptr;
    QToolButton* increment_button_ = nullptr;
    QToolButton* commit_button_ = nullptr;
};

/// Adds the window type "Tune".
void register_tune_window();
