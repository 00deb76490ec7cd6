#pragma once

#include "windows/panel/properties/settings_section.h"

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

/// The page "String List": the entries of a combo box.
class ControlStringListSection : public ControlSettingsSection {
    Q_OBJECT

public:
    explicit ControlStringListSection(const Form& form);

    void fill(const ZelPanelItem& item) override;
    void apply(ZelPanelItem& item) const override;

protected:
    /// Return in the entry field adds a value, and Delete anywhere in the dialog deletes the selected ones.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList values() const;
    void string_add(const QString& text);
    void string_add_typed();
    void string_delete();
    void string_move_up();
    void string_move_down();
    void move_if_selected(int row, int new_row);
    void string_start_rename(QTreeWidgetItem* value);
    void string_show_context_menu(const QPoint& position);
    void toggle_sorting();
    void string_show_state();

    QTreeWidget& list_;
};
