#include "targets/dialogs/gio_unit_table.h"

#include "targets/targets_log.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr auto off_text = "OFF";
/// "-1000000.000" and a little more: a value is never cut.
constexpr int longest_value = 14;

QStringList mode_choices()
{
    QStringList choices{off_text};
    for (const GioUnitMode& mode : gio_unit_modes())
        choices.append(QString::fromLatin1(mode.name.data(), qsizetype(mode.name.size())));
    return choices;
}

QString text_of(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QVariant variant_of(const std::array<int, gio_parameter_count>& values)
{
    QVariantList list;
    for (const int value : values)
        list.append(value);
    return list;
}

int mode_of_row(const QModelIndex& index)
{
    return index.siblingAtColumn(ZelDialogGioSettingsTable::mode_column)
        .data(ZelDialogGioSettingsTable::value_role)
        .toInt();
}

template <class Visit>
void for_each_parameter(int mode, Visit visit)
{
    const uint32_t mask = gio_parameter_mask(mode);
    for (int index = 0; index < gio_parameter_count; ++index) {
        if (mask & (1u << index))
            visit(gio_parameter(index));
    }
}

QLabel* fixed_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

} // namespace

std::array<int, gio_parameter_count> gio_values_of(const QModelIndex& index)
{
    std::array<int, gio_parameter_count> values{};
    const QVariantList list = index.data(ZelDialogGioSettingsTable::value_role).toList();
    for (int i = 0; i < gio_parameter_count && i < list.size(); ++i)
        values[std::size_t(i)] = list[i].toInt();
    return values;
}

GioModeDelegate::GioModeDelegate(QObject* parent) : ComboCellEditor(parent, "unit", mode_choices) {}

QWidget* GioModeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(ComboCellEditor::createEditor(parent, option, index));
    combo->setMaxVisibleItems(combo->count());
    return combo;
}

QWidget* GioParamDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    QLabel* previous_unit = nullptr;
    QLineEdit* first = nullptr;
    auto* validator = new QRegularExpressionValidator(QRegularExpression(gio_value_pattern), editor);
    for_each_parameter(mode_of_row(index), [&](const GioParameter& parameter) {
        if (previous_unit) {
            previous_unit->setText(previous_unit->text() + ", ");
            previous_unit->setMinimumWidth(previous_unit->sizeHint().width());
        }
        layout->addWidget(fixed_label(text_of(parameter.name) + '=', editor));
        auto* field = new QLineEdit(editor);
        field->setObjectName(text_of(parameter.name));
        field->setMaxLength(longest_value);
        field->setValidator(validator);
        field->setFrame(false);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance("-00000.000") + 6);
        layout->addWidget(field);
        previous_unit = nullptr;
        if (const QString unit = gio_unit_text(parameter.unit); !unit.isEmpty()) {
            previous_unit = fixed_label(unit, editor);
            layout->addWidget(previous_unit);
        }
        if (!first)
            first = field;
    });
    layout->addStretch();
    if (first)
        editor->setFocusProxy(first);
    return editor;
}

// The fields keep their room: an editor wider than its cell reaches beyond it.
void GioParamDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    QRect area = option.rect;
    area.setWidth(std::max(area.width(), editor->sizeHint().width()));
    editor->setGeometry(area);
}

void GioParamDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const auto values = gio_values_of(index);
    for_each_parameter(mode_of_row(index), [&](const GioParameter& parameter) {
        if (auto* field = editor->findChild<QLineEdit*>(text_of(parameter.name)))
            field->setText(gio_value_text(values[std::size_t(parameter.index)]).trimmed());
    });
}

void GioParamDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto values = gio_values_of(index);
    const int mode = mode_of_row(index);
    for_each_parameter(mode, [&](const GioParameter& parameter) {
        const auto* field = editor->findChild<QLineEdit*>(text_of(parameter.name));
        if (!field)
            qCDebug(targets_log, "no field for parameter %d '%s'", parameter.index, parameter.name.data());
        else if (const auto value = gio_value_from_text(field->text()))
            values[std::size_t(parameter.index)] = *value;
    });
    model->setData(index, variant_of(values), ZelDialogGioSettingsTable::value_role);
    model->setData(index, gio_parameters_text(mode, values));
}

ZelDialogGioSettingsTable::ZelDialogGioSettingsTable(QWidget* parent) : ZelKeyboardAwareTable(parent, "table_units")
{
    setColumnCount(3);
    setHorizontalHeaderLabels({tr("Unit-Mode"), tr("Name"), tr("Parameters")});
    // The parameters fill the rest of the view, and are never cut: beyond it the table scrolls.
    horizontalHeader()->setStretchLastSection(true);
    // The column is often wider than the view: its title stands where its texts begin.
    horizontalHeaderItem(parameters_column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setRowCount(gio_unit_count);
    setHorizontalScrollMode(ScrollPerPixel);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    auto* modes = new GioModeDelegate(this);
    setItemDelegateForColumn(mode_column, modes);
    setItemDelegateForColumn(parameters_column, new GioParamDelegate(this));
    connect(modes, &ComboCellEditor::chosen, this, &ZelDialogGioSettingsTable::mode_chosen);
    set_units(default_gio_units());
    int mode_width = 0;
    for (const QString& name : mode_choices())
        mode_width = std::max(mode_width, fontMetrics().horizontalAdvance(name));
    // Room for the combo box's arrow too.
    setColumnWidth(mode_column, mode_width + 40);
    setColumnWidth(name_column, std::max(columnWidth(name_column), 80));
}

void ZelDialogGioSettingsTable::set_units(const GioUnits& units)
{
    for (int row = 0; row < rowCount() && row < gio_unit_count; ++row) {
        const GioUnit& unit = units[std::size_t(row)];
        setItem(row, mode_column, new QTableWidgetItem);
        setItem(row, name_column, new QTableWidgetItem(unit.name));
        auto* parameters = new QTableWidgetItem;
        parameters->setData(value_role, variant_of(unit.param));
        setItem(row, parameters_column, parameters);
        set_mode(row, unit.type);
    }
    fit_parameters();
}

void ZelDialogGioSettingsTable::fit_parameters()
{
    const int room = viewport()->width() - columnWidth(mode_column) - columnWidth(name_column);
    setColumnWidth(parameters_column, std::max(room, sizeHintForColumn(parameters_column)));
}

void ZelDialogGioSettingsTable::resizeEvent(QResizeEvent* event)
{
    ZelKeyboardAwareTable::resizeEvent(event);
    fit_parameters();
}

GioUnits ZelDialogGioSettingsTable::units() const
{
    GioUnits units = default_gio_units();
    for (int row = 0; row < rowCount() && row < gio_unit_count; ++row) {
        GioUnit& unit = units[std::size_t(row)];
        unit.type = item(row, mode_column)->data(value_role).toInt();
        unit.name = item(row, name_column)->text();
        unit.param = gio_values_of(model()->index(row, parameters_column));
    }
    return units;
}

// A mode that is not in the table shows as empty, and stays until the user picks one.
void ZelDialogGioSettingsTable::set_mode(int row, int mode)
{
    QTableWidgetItem* mode_item = item(row, mode_column);
    mode_item->setData(value_role, mode);
    mode_item->setText(text_of(gio_mode_name(mode)));
    QTableWidgetItem* parameters = item(row, parameters_column);
    parameters->setText(gio_parameters_text(mode, gio_values_of(indexFromItem(parameters))));
}

void ZelDialogGioSettingsTable::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                            const QVector<int>& roles)
{
    ZelKeyboardAwareTable::dataChanged(top_left, bottom_right, roles);
    if (bottom_right.column() >= parameters_column)
        fit_parameters();
}

void ZelDialogGioSettingsTable::mode_chosen(int row, int choice)
{
    const int mode = choice == 0 ? gio_unit_off : gio_unit_modes()[std::size_t(choice - 1)].id;
    qCDebug(targets_log, "ney type=%d, p=%p", mode, static_cast<void*>(item(row, parameters_column)));
    set_mode(row, mode);
    if (choice == 0)
        item(row, mode_column)->setText(off_text);
}

void ZelDialogGioSettingsTable::showEvent(QShowEvent* event)
{
    ZelKeyboardAwareTable::showEvent(event);
    if (std::exchange(scrolled_, true) || rowCount() == 0)
        return;
    // The start of the parameters is enough: a column wider than the view would otherwise push the mode and the name
    // out of sight.
    QTimer::singleShot(0, this, [this] {
        const int start = horizontalHeader()->sectionPosition(columnCount() - 1);
        QScrollBar* bar = horizontalScrollBar();
        if (start < bar->value() || start >= bar->value() + viewport()->width())
            bar->setValue(start);
        verticalScrollBar()->setValue(0);
    });
}
