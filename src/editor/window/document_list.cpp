/*
 * Shows the open texts as rows that display a short name and keep the full path in the item's
 * data. The main window fills the panel with clear() and add_item() and then marks the active
 * text, and the path is the key in both directions. A row the user picks goes out as
 * item_selected(), while the arrow buttons only emit text_up() and text_down(), so a row moves
 * when the list is filled again.
 */
#include "editor/window/document_list.h"

#include <QBoxLayout>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int path_role = Qt::UserRole;

QToolButton* add_button(QBoxLayout& row, const char* icon, const QString& tool_tip)
{
    auto* button = new QToolButton;
    button->setIcon(QIcon(icon));
    button->setAutoRaise(true);
    button->setToolTip(tool_tip);
    row.addWidget(button);
    return button;
}

} // namespace

TvaDocumentList::TvaDocumentList(QWidget* parent) : QWidget(parent), list_(new QTreeWidget(this))
{
    list_->setObjectName("listview");
    list_->setHeaderLabel(tr("Name"));
    list_->setRootIsDecorated(false);
    list_->setTextElideMode(Qt::ElideMiddle);

    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(list_);
    auto* up = add_button(*row, ":/icons/editor_text_up.svg", tr("Move current text up in document list"));
    auto* down = add_button(*row, ":/icons/editor_text_down.svg", tr("Move current text down in document list"));
    row->addStretch();
    auto* close = add_button(*row, ":/icons/editor_close_list.svg", tr("Close document window"));

    connect(up, &QToolButton::clicked, this, &TvaDocumentList::text_up);
    connect(down, &QToolButton::clicked, this, &TvaDocumentList::text_down);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TvaDocumentList::selection_changed);
}

void TvaDocumentList::clear()
{
    const QSignalBlocker not_a_choice(list_);
    list_->clear();
}

void TvaDocumentList::add_item(const QString& path, bool modified)
{
    const int last_slash = path.lastIndexOf('/');
    // A slash at position 0 does not count: "/home/a.txt" is shown as "a.txt", but "/a.txt" stays
    // whole, as does a name without a slash.
    const QString name = last_slash > 0 ? path.mid(last_slash + 1) : path;
    auto* item = new QTreeWidgetItem(list_, {modified ? name + " *" : name});
    item->setData(0, path_role, path);
}

void TvaDocumentList::set_active_item(const QString& path)
{
    // setCurrentItem() also selects the row. Unblocked, that would come back as item_selected()
    // and activate the text once more.
    const QSignalBlocker not_a_choice(list_);
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (QTreeWidgetItem* item = list_->topLevelItem(row); item->data(0, path_role) == path) {
            list_->setCurrentItem(item);
            list_->scrollToItem(item);
            return;
        }
    }
}

void TvaDocumentList::selection_changed()
{
    // value(0) gives null for an empty selection, so losing the selection emits nothing.
    if (const QTreeWidgetItem* item = list_->selectedItems().value(0))
        emit item_selected(item->data(0, path_role).toString());
}
