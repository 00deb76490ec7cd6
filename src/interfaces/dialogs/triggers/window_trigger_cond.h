#pragma once

#include "interfaces/triggers/trigger_cond_data.h"

#include <QWidget>

class ZelTriggerList;

/// The editor of one kind of trigger condition. The data it gets is of its kind.
class ZelWindowTriggerCond : public QWidget {
public:
    using QWidget::QWidget;

    /// `triggers` are those that the condition may name.
    virtual void set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList& triggers) = 0;
    virtual void get_cond_data(ZelTriggerCondData& data) = 0;
};

/// Gives the registered kinds of condition their editors.
void register_trigger_condition_editors();
