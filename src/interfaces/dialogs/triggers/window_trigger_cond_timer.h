#pragma once

#include "interfaces/dialogs/triggers/window_trigger_cond.h"

namespace Ui {
class WindowTriggerCondTimerBase;
}

/// Edits the delay of a timer condition, and the trigger events that start and cancel it.
class ZelWindowTriggerCondTimer : public ZelWindowTriggerCond {
    Q_OBJECT

public:
    explicit ZelWindowTriggerCondTimer(QWidget* parent);
    ~ZelWindowTriggerCondTimer() override;

    void set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList& triggers) override;
    void get_cond_data(ZelTriggerCondData& data) override;

private:
    std::unique_ptr<Ui::WindowTriggerCondTimerBase> form_;
};
