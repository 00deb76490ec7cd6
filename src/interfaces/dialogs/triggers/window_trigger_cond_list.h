#pragma once

#include <QWidget>

class ZelKeyboardAwareTable;
class ZelTriggerCondList;
struct ZelTriggerCond;

/// The page that creates, edits and deletes trigger conditions. Row n shows the list's condition n.
class ZelWindowTriggerCondList : public QWidget {
    Q_OBJECT

public:
    ZelWindowTriggerCondList(ZelTriggerCondList& conditions, QWidget* parent);

    void end_edit();

protected:
    /// Shows what was renamed or deleted on the triggers' page.
    void showEvent(QShowEvent* event) override;

private:
    ZelTriggerCond& condition_in(int row) const;
    void add_choice_column(int column, const QString& editor_name, std::function<QStringList()> choices,
                           std::function<void(ZelTriggerCond&, int choice)> take);
    void show_row(int row);
    void build();
    void on_double_click(int row, int column);
    void create_new_trigger_cond();
    void delete_selected_trigger_cond();

    ZelTriggerCondList& conditions_;
    ZelKeyboardAwareTable* table_;
};
