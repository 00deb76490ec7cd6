/*
 * Declares the CAN condition editor, which keeps its form for its whole life because loading,
 * reading and state changes all go through the form's widgets.
 */
#pragma once

#include "interfaces/dialogs/triggers/window_trigger_cond.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
namespace Ui {
class WindowTriggerCondCanBase;
}

/// Edits the channel, the identifiers and the byte tests of a CAN-message condition.
class ZelWindowTriggerCondCan : public ZelWindowTriggerCond {
    Q_OBJECT

public:
    explicit ZelWindowTriggerCondCan(QWidget* parent);
    // Defined in the source file, where the form class is complete, as `unique_ptr` requires for
    // deleting it.
    ~ZelWindowTriggerCondCan() override;

    void set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList& triggers) override;
    void get_cond_data(ZelTriggerCondData& data) override;

private:
    // The widgets are children of the editor, so a row does not own them.
    struct ByteRow {
        QCheckBox* enabled;
        QComboBox* relation;
        QLineEdit* value;
    };

    void channel_changed();
    void show_state();

    std::unique_ptr<Ui::WindowTriggerCondCanBase> form_;
    std::vector<ByteRow> rows_;
};
