/*
 * Declares an editor that stores no key itself: the chooser, a child widget, holds the selection
 * until `get_cond_data` fetches it.
 */
#pragma once

#include "interfaces/dialogs/triggers/window_trigger_cond.h"

class ZelSelectKey;

/// Chooses the key of a key condition.
class ZelWindowTriggerCondKey : public ZelWindowTriggerCond {
    Q_OBJECT

public:
    explicit ZelWindowTriggerCondKey(QWidget* parent);

    void set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList& triggers) override;
    void get_cond_data(ZelTriggerCondData& data) override;

private:
    ZelSelectKey* chooser_;
};
