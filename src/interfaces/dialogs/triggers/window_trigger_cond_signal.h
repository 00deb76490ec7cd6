#pragma once

#include "interfaces/dialogs/triggers/window_trigger_cond.h"

class ZelKeyboardAwareTable;

/// Edits the relations of a signal condition, one a row.
class ZelWindowTriggerCondSignal : public ZelWindowTriggerCond {
    Q_OBJECT

public:
    explicit ZelWindowTriggerCondSignal(QWidget* parent);

    void set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList& triggers) override;
    void get_cond_data(ZelTriggerCondData& data) override;

    void insert_signal(const QString& interface_name, const QString& signal_name);

private:
    void append_row(const SignalCondEntry& entry);
    void delete_selected_signals();

    ZelKeyboardAwareTable* table_;
    std::vector<SignalCondEntry> entries_; ///< by row; value and scaling are read from the table
};
