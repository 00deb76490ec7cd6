#include "diag/dialogs/signal_settings_table.h"

#include "ecudesc/model/workspace.h"
#include "widgets/cell_editors.h"
#include "widgets/prompts.h"

#include <QHeaderView>
#include <QMenu>
#include <QTimer>

namespace {

constexpr auto polling_text = "POLLING";

QTableWidgetItem* cell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

ZelSignalSettingsTable::ZelSignalSettingsTable(QWidget* parent, const QString& name, int locked_column)
    : ZelKeyboardAwareTable(parent, name), locked_column_(locked_column)
{
    setColumnCount(column_count);
    setHorizontalHeaderLabels({tr("Name"), tr("Raster"), tr("Rate [ms]"), tr("Description")});
    verticalHeader()->hide();
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(DoubleClicked | AnyKeyPressed | EditKeyPressed);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(name_column, 200);
    setColumnWidth(raster_column, 120);
    setColumnWidth(rate_column, 100);

    auto* rasters =
        new ComboCellEditor(this, "combo_raster", [this] { return QStringList(polling_text) + raster_names(); });
    setItemDelegateForColumn(raster_column, rasters);
    connect(rasters, &ComboCellEditor::chosen, this, [this](int row, int choice) {
        set_raster(row, choice == 0 ? std::nullopt : std::optional(item(row, raster_column)->text()));
        emit raster_changed(row);
    });
    connect(this, &QTableWidget::itemChanged, this, &ZelSignalSettingsTable::cell_changed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ZelSignalSettingsTable::show_menu);
}

QStringList ZelSignalSettingsTable::raster_names() const
{
    QStringList names;
    if (protocol_ && protocol_->daq_capabilities) {
        for (const PhRaster* raster : protocol_->rasters())
            names.append(QString::fromUtf8(raster->name().c_str()));
    }
    return names;
}

void ZelSignalSettingsTable::fill(const PhList<PhEntityRef>& references, const QIcon& unresolved_icon)
{
    if (rowCount() > 0)
        return;
    filling_ = true;
    setUpdatesEnabled(false);
    setRowCount(references.count());
    int row = 0;
    for (const PhEntityRef* reference : references) {
        auto* name = cell(QString::fromUtf8(reference->name().c_str()), false);
        QString description;
        if (reference->entity)
            description = QString::fromUtf8(reference->entity->text().c_str());
        else
            name->setIcon(unresolved_icon);
        setItem(row, name_column, name);
        setItem(row, description_column, cell(description, false));
        setItem(row, rate_column, cell(reference->rate ? QString::number(reference->rate->to_int()) : QString(), true));
        setItem(row, raster_column, cell({}, true));
        const PhProperty* raster = reference->raster_name;
        set_raster(row, raster && !raster->string_value().empty()
                            ? std::optional(QString::fromUtf8(raster->string_value().c_str()))
                            : std::nullopt);
        ++row;
    }
    setUpdatesEnabled(true);
    filling_ = false;
}

void ZelSignalSettingsTable::clear()
{
    clearSpans();
    clearContents();
    setRowCount(0);
}

QString ZelSignalSettingsTable::row_name(int row) const
{
    const QTableWidgetItem* name = item(row, name_column);
    return name ? name->text() : QString();
}

std::optional<QString> ZelSignalSettingsTable::raster(int row) const
{
    const QTableWidgetItem* raster = item(row, raster_column);
    if (!raster || raster->data(Qt::UserRole).isNull())
        return std::nullopt;
    return raster->data(Qt::UserRole).toString();
}

void ZelSignalSettingsTable::set_raster(int row, const std::optional<QString>& raster)
{
    QTableWidgetItem* cell = item(row, raster_column);
    if (!cell)
        return;
    const bool was_filling = std::exchange(filling_, true);
    cell->setData(Qt::UserRole, raster ? QVariant(*raster) : QVariant());
    cell->setText(raster ? *raster : QString(polling_text));
    // A raster covers the rate, which it makes meaningless.
    if (rowSpan(row, raster_column) != 1 || columnSpan(row, raster_column) != (raster ? 2 : 1))
        setSpan(row, raster_column, 1, raster ? 2 : 1);
    filling_ = was_filling;
}

int ZelSignalSettingsTable::rate(int row) const
{
    const QTableWidgetItem* rate = item(row, rate_column);
    return rate ? rate->text().trimmed().toInt() : 0;
}

void ZelSignalSettingsTable::set_rate(int row, int rate)
{
    const bool was_filling = std::exchange(filling_, true);
    if (QTableWidgetItem* cell = item(row, rate_column))
        cell->setText(QString::number(rate));
    filling_ = was_filling;
}

std::vector<int> ZelSignalSettingsTable::selected_rows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ZelSignalSettingsTable::cell_changed(QTableWidgetItem* changed)
{
    if (!filling_ && changed->column() == rate_column)
        emit rate_changed(changed->row());
}

void ZelSignalSettingsTable::showEvent(QShowEvent* event)
{
    ZelKeyboardAwareTable::showEvent(event);
    // Once the table has its size, the last column's first cell is brought into view.
    QTimer::singleShot(0, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            scrollToItem(item(0, columnCount() - 1));
    });
}

bool ZelSignalSettingsTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.column() == locked_column_)
        return false;
    return ZelKeyboardAwareTable::edit(index, trigger, event);
}

void ZelSignalSettingsTable::show_menu(const QPoint& position)
{
    QMenu menu(this);
    QMenu* polling = menu.addMenu(tr("Set Polling Rate"));
    for (const int rate : polling_rates)
        polling->addAction(tr("%1ms").arg(rate), this, [this, rate] { emit polling_rate_chosen(rate); });
    const QStringList rasters = raster_names();
    if (!rasters.isEmpty()) {
        QMenu* raster_menu = menu.addMenu(tr("Set Raster"));
        for (const QString& raster : rasters)
            raster_menu->addAction(raster, this, [this, raster] { emit raster_chosen(raster); });
    }
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, [this] {
        clearSelection();
        selectAll();
    });
    user_prompts().run_menu(menu, viewport()->mapToGlobal(position));
}
