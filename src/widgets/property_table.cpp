#include "widgets/property_table.h"

#include "widgets/number_validator.h"
#include "widgets/property.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(log_properties, "zel.widgets.properties", QtWarningMsg)

using Kind = QProperty::Kind;

constexpr int row_padding = 6;
constexpr int kind_role = Qt::UserRole;
/// The texts a value is chosen from; empty for a value that is typed.
constexpr int choices_role = Qt::UserRole + 1;

QString bool_text(bool value)
{
    return value ? QPropertyTable::tr("On") : QPropertyTable::tr("Off");
}

QString choice_text(const QProperty& property)
{
    const auto found = std::ranges::find(property.choices(), property.int_value(), &QProperty::Choice::value);
    return found == property.choices().end() ? QString() : found->text;
}

QString value_text(const QProperty& property)
{
    switch (property.kind()) {
    case Kind::none: break;
    case Kind::integer: return property.has_choices() ? choice_text(property) : QString::number(property.int_value());
    case Kind::boolean: return bool_text(property.bool_value());
    case Kind::real: return QString::number(property.double_value());
    case Kind::string: return property.string_value();
    }
    return {};
}

QStringList choice_texts(const QProperty& property)
{
    if (property.kind() == Kind::boolean)
        return {bool_text(true), bool_text(false)};
    QStringList texts;
    if (property.has_choices()) {
        for (const auto& choice : property.choices())
            texts.append(choice.text);
    }
    return texts;
}

int int_from_text(const QProperty& property, const QString& text)
{
    if (!property.has_choices())
        return text.toInt();
    const auto found = std::ranges::find(property.choices(), text, &QProperty::Choice::text);
    return found == property.choices().end() ? property.int_value() : found->value;
}

/// Returns whether the text changed the value.
bool store_text(QProperty& property, const QString& text)
{
    // The cell of a double holds only six digits, so an untouched cell must not be read back.
    if (text == value_text(property))
        return false;

    const QProperty before = property;
    switch (property.kind()) {
    case Kind::none: break;
    case Kind::integer:
        property.set_int(int_from_text(property, text));
        return property.int_value() != before.int_value();
    case Kind::boolean: property.set_bool(text == bool_text(true)); return property.bool_value() != before.bool_value();
    case Kind::real: property.set_double(text.toDouble()); return property.double_value() != before.double_value();
    case Kind::string: property.set_string(text); return true;
    }
    return false;
}

QTableWidgetItem* make_label_item(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QTableWidgetItem* make_value_item(const QProperty& property)
{
    auto* item = make_label_item(value_text(property));
    if (property.kind() == Kind::none)
        return item;

    const bool is_number =
        property.kind() == Kind::real || (property.kind() == Kind::integer && !property.has_choices());
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignVCenter | (is_number ? Qt::AlignRight : Qt::AlignLeft));
    item->setData(kind_role, static_cast<int>(property.kind()));
    item->setData(choices_role, choice_texts(property));
    return item;
}

QValidator* make_validator(Kind kind, QObject* parent)
{
    QValidator* validator = nullptr;
    if (kind == Kind::integer)
        validator = new QIntValidator(parent);
    else if (kind == Kind::real)
        validator = new QDoubleValidator(parent);
    else
        return nullptr;

    return with_plain_numbers(validator);
}

/// Gives each value cell the editor that fits its kind.
class ValueDelegate : public QStyledItemDelegate {
public:
    explicit ValueDelegate(QPropertyTable* table) : QStyledItemDelegate(table), table_(table) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QStringList choices = index.data(choices_role).toStringList();
        if (!choices.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->addItems(choices);
            connect(combo, qOverload<int>(&QComboBox::activated), table_, &QPropertyTable::end_edit);
            return combo;
        }
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        line->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
        line->setValidator(make_validator(static_cast<Kind>(index.data(kind_role).toInt()), line));
        return line;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findText(index.data().toString()));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // The view selects the text of a new editor, and the first key would replace it.
        if (line && event->type() == QEvent::Show)
            line->setCursorPosition(0);
        // The base class refuses Return while the validator is not content, but an emptied cell is allowed.
        if (line && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                table_->end_edit();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    QPropertyTable* table_;
};

} // namespace

QPropertyTable::QPropertyTable(QWidget* parent, const QString& name) : ZelKeyboardAwareTable(parent, name)
{
    setColumnCount(column_count);
    setSelectionMode(NoSelection);
    setEditTriggers(DoubleClicked | AnyKeyPressed | EditKeyPressed);
    setWordWrap(false);
    setItemDelegateForColumn(value_column, new ValueDelegate(this));
    setHorizontalHeaderLabels({tr("Name"), tr("Value"), tr("Unit")});
    horizontalHeader()->setSectionResizeMode(value_column, QHeaderView::Stretch);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + row_padding);
}

void QPropertyTable::set_properties(const QPropertyList* properties)
{
    clear();
    if (!properties)
        return;

    setRowCount(properties->count());
    int row = 0;
    for (const QProperty& property : *properties) {
        setItem(row, name_column, make_label_item(property.name()));
        setItem(row, value_column, make_value_item(property));
        setItem(row, unit_column, make_label_item(property.unit()));
        ++row;
    }
    resizeColumnToContents(name_column);
    resizeColumnToContents(unit_column);
}

void QPropertyTable::get_properties(QPropertyList* properties, bool* changed)
{
    end_edit();
    bool any_stored = false;
    for (int row = 0; properties && row < rowCount(); ++row) {
        const QString name = item(row, name_column)->text();
        const QTableWidgetItem* value = item(row, value_column);
        QProperty* property = properties->find(name);
        if (!property)
            qCDebug(log_properties, "Property '%s' not found", qUtf8Printable(name));
        else if (value->flags().testFlag(Qt::ItemIsEditable))
            any_stored |= store_text(*property, value->text());
    }
    if (changed)
        *changed = any_stored;
}

void QPropertyTable::clear()
{
    setRowCount(0);
}
