/*
 * Hosts a signal table in a closable pane, keeps the pane's shown state and the table's column
 * widths in a configuration group, and reports through a signal when the pane is switched on or
 * off.
 */
#include "windows/signal_table/signal_table_dock.h"

#include "config/config_group.h"
#include "windows/signal_table/can_signal_table.h"

#include <QEvent>

ZelSignalTableDock::ZelSignalTableDock(QWidget* parent, const QString& table_name, bool editable)
    : QDockWidget(tr("CAN Signal Table"), parent), table_(new ZelCanSignalTable(this, table_name, editable))
{
    setFeatures(DockWidgetClosable);
    setWidget(table_);
    hide();
}

void ZelSignalTableDock::set_owner_caption(const QString& caption)
{
    setWindowTitle(tr("CAN Signal Table <%1>").arg(caption));
}

void ZelSignalTableDock::write_configuration(PnxConfigGroup& group) const
{
    // isHidden() reflects the pane's own state, so a pane that is switched on in a window not on
    // screen is still stored as shown.
    group.write_bool("signal_table_visible", !isHidden());
    table_->write_column_widths(*group.add_group("signal_table"));
}

void ZelSignalTableDock::read_configuration(const PnxConfigGroup& group)
{
    // Without the stored group the columns keep their present widths.
    if (const PnxConfigGroup* widths = group.get_group("signal_table"))
        table_->read_column_widths(*widths);
    setVisible(group.read_bool("signal_table_visible"));
}

bool ZelSignalTableDock::event(QEvent* event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        emit switched(!isHidden());
    return QDockWidget::event(event);
}
