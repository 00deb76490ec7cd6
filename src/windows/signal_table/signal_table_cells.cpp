#include "windows/signal_table/signal_table_cells.h"

#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <cmath>

namespace {

constexpr int bar_fraction_role = Qt::UserRole;
constexpr int is_integer_role = Qt::UserRole + 1;
constexpr int bar_margin = 4;
constexpr Qt::ItemFlags read_only = Qt::ItemIsEnabled | Qt::ItemIsSelectable;

} // namespace

SignalTableTextItem::SignalTableTextItem(const std::string& text, const CANdbSignal& signal)
    : QTableWidgetItem(QString::fromStdString(text)), signal_(signal)
{
    setFlags(read_only);
}

SignalTableNumberItem::SignalTableNumberItem(bool editable, bool integer)
{
    setFlags(editable ? read_only | Qt::ItemIsEditable : read_only);
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setData(is_integer_role, integer);
}

void SignalTableNumberItem::set_number(double number, const QString& text)
{
    number_ = std::isnan(number) ? std::nullopt : std::optional(number);
    show(text, true);
}

void SignalTableNumberItem::set_unavailable()
{
    number_.reset();
    show(QStringLiteral("NA"), false);
}

void SignalTableNumberItem::show(const QString& text, bool enabled)
{
    setText(text);
    setFlags(flags().setFlag(Qt::ItemIsEnabled, enabled));
}

bool SignalTableNumberItem::operator<(const QTableWidgetItem& other) const
{
    return number_ < static_cast<const SignalTableNumberItem&>(other).number_;
}

SignalTableRangeItem::SignalTableRangeItem(const CANdbSignal& signal) : range_(signal)
{
    setFlags(read_only);
}

void SignalTableRangeItem::set_value(std::optional<double> physical)
{
    if (physical)
        range_.include(*physical);
    setData(bar_fraction_role, physical ? range_.fraction_of(*physical) : 0.0);
}

bool SignalTableRangeItem::operator<(const QTableWidgetItem& other) const
{
    return data(bar_fraction_role).toDouble() < other.data(bar_fraction_role).toDouble();
}

void SignalTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    QRect bar = option.rect.adjusted(0, bar_margin, 0, -bar_margin);
    bar.setWidth(int(index.data(bar_fraction_role).toDouble() * bar.width()));
    if (bar.width() > 0)
        painter->fillRect(bar, Qt::red);
}

QWidget* SignalTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Qt's number validators follow the locale, and the one for integers ends at 32 bits.
    const char* pattern =
        index.data(is_integer_role).toBool() ? R"([+-]?\d+)" : R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)";
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignRight);
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), editor));
    return editor;
}

void SignalTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A newer frame leaves alone what the user is typing.
    if (auto* line = static_cast<QLineEdit*>(editor); !line->isModified())
        line->setText(index.data().toString());
}

void SignalTableDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    // The text is rounded: a cell that was only visited writes nothing.
    if (const QString text = static_cast<QLineEdit*>(editor)->text(); text != index.data().toString())
        commit_(index, text);
}
