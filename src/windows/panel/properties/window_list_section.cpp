/*
 * Offers the data windows for a button to bring up and keeps the choice as identifiers joined by
 * '|' in one property of the widget. fill() reads that property, remembers the identifiers and
 * selects their rows; apply() compares the selection with what was remembered, so it relies on an
 * earlier fill().
 */
#include "windows/panel/properties/window_list_section.h"

#include "core/data_window/data_window.h"
#include "ui_dialog_control_properties.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

namespace {

constexpr auto list_property = "activationList";
constexpr char separator = '|';
enum Column { identifier_column, title_column };

QSet<QString> as_set(const QStringList& texts)
{
    return {texts.begin(), texts.end()};
}

} // namespace

void ControlWindowListSection::fill(const ZelPanelItem& item)
{
    const QVariant list = stored_property(*item.widget(), list_property);
    if (!list.isValid()) {
        remove_page(form_.tab_window_list);
        return;
    }
    stored_identifiers_ = list.toString().split(separator, Qt::SkipEmptyParts);
    // Starts with all stored identifiers and loses those of open windows. With "A|B" stored and
    // only A open, B still gets a selected row without a title, so apply() does not drop it.
    QSet<QString> not_open = as_set(stored_identifiers_);
    for (const ZelDataWindow* window : ZelDataWindow::windows()) {
        if (!window->identifier().isEmpty())
            add_row(window->identifier(), window->caption());
        not_open.remove(window->identifier());
    }
    for (const QString& identifier : std::as_const(not_open))
        add_row(identifier, {});

    QTreeWidget& view = *form_.lv_window_list;
    view.sortByColumn(identifier_column, Qt::AscendingOrder);
    view.setSortingEnabled(true);
    view.resizeColumnToContents(identifier_column);
}

void ControlWindowListSection::add_row(const QString& identifier, const QString& title)
{
    auto* row = new QTreeWidgetItem(form_.lv_window_list);
    row->setText(identifier_column, identifier);
    row->setText(title_column, title);
    row->setSelected(stored_identifiers_.contains(identifier));
}

void ControlWindowListSection::apply(ZelPanelItem& item) const
{
    QStringList selected;
    for (QTreeWidgetItemIterator row(form_.lv_window_list, QTreeWidgetItemIterator::Selected); *row; ++row)
        selected.append((*row)->text(identifier_column));
    // Order does not count: a stored "B|A" stays untouched while the rows A and B are selected.
    // Without the property there are no rows and no remembered identifiers, so nothing is written.
    if (as_set(selected) != as_set(stored_identifiers_))
        set_stored_property(*item.widget(), list_property, selected.join(separator));
}
