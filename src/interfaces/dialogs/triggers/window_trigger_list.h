#pragma once

#include <QWidget>

class TriggerDraft;
class ZelKeyboardAwareTable;
class ZelTrigger;

/// The page that creates, renames, comments and deletes triggers. Row n shows the draft's trigger n.
class ZelWindowTriggerList : public QWidget {
    Q_OBJECT

public:
    ZelWindowTriggerList(TriggerDraft& draft, QWidget* parent);

    /// Ends an edit. At the first name that cannot stay, warns, has it edited again and answers false.
    bool check_names();

private:
    ZelTrigger& trigger_in(int row) const;
    void append_row(const ZelTrigger& trigger);
    bool check_name(int row);
    void table_value_changed(int row, int column);
    void create_new_trigger();
    void delete_selected_trigger();

    TriggerDraft& draft_;
    ZelKeyboardAwareTable* table_;
    bool warning_due_ = false;
};
