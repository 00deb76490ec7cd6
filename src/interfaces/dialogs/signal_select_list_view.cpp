#include "interfaces/dialogs/signal_select_list_view.h"

#include "interfaces/signal.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

using Shape = SignalSelectListView::Shape;
using Choice = SignalSelectListView::Choice;

enum class Column { name, message, database, interface, direction, format, type, rate, min, max, offset, factor };

constexpr std::array tree_columns{Column::name, Column::direction, Column::format, Column::type,  Column::rate,
                                  Column::min,  Column::max,       Column::offset, Column::factor};
constexpr std::array list_columns{Column::name,      Column::message, Column::database, Column::interface,
                                  Column::direction, Column::format,  Column::type,     Column::rate,
                                  Column::min,       Column::max,     Column::factor,   Column::offset};
/// By `Column`.
constexpr std::array column_titles{
    QT_TRANSLATE_NOOP("SignalSelectListView", "Signal Name"), QT_TRANSLATE_NOOP("SignalSelectListView", "Message"),
    QT_TRANSLATE_NOOP("SignalSelectListView", "DataBase"),    QT_TRANSLATE_NOOP("SignalSelectListView", "Iface"),
    QT_TRANSLATE_NOOP("SignalSelectListView", "Direction"),   QT_TRANSLATE_NOOP("SignalSelectListView", "Format"),
    QT_TRANSLATE_NOOP("SignalSelectListView", "Type"),        QT_TRANSLATE_NOOP("SignalSelectListView", "Rate"),
    QT_TRANSLATE_NOOP("SignalSelectListView", "Min"),         QT_TRANSLATE_NOOP("SignalSelectListView", "Max"),
    QT_TRANSLATE_NOOP("SignalSelectListView", "Offset"),      QT_TRANSLATE_NOOP("SignalSelectListView", "Factor"),
};
constexpr int tree_name_width = 280;

std::span<const Column> columns_of(Shape shape)
{
    return shape == Shape::tree ? std::span<const Column>(tree_columns) : list_columns;
}

int alignment_of(Column column)
{
    return (column >= Column::rate ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QString direction_text(ZelSignalDirection direction)
{
    switch (direction) {
    case ZelSignalDirection::input: return SignalSelectListView::tr("Input");
    case ZelSignalDirection::output: return SignalSelectListView::tr("Output");
    case ZelSignalDirection::input_output: return SignalSelectListView::tr("In/Out");
    default: return {};
    }
}

QString format_text(ZelSignalType type)
{
    switch (type) {
    case ZelSignalType::integer: return SignalSelectListView::tr("Integer");
    case ZelSignalType::real: return SignalSelectListView::tr("Float");
    default: return {};
    }
}

QString mode_text(ZelSignalMode mode)
{
    switch (mode) {
    case ZelSignalMode::polling: return SignalSelectListView::tr("polling");
    case ZelSignalMode::event: return SignalSelectListView::tr("event");
    case ZelSignalMode::cyclic: return SignalSelectListView::tr("cyclic");
    default: return {};
    }
}

/// A row for a signal. It makes its texts when they are asked for, as most of thousands of rows never show.
class SignalSelectItem : public QTreeWidgetItem {
public:
    static constexpr int item_type = UserType;

    SignalSelectItem(Shape shape, const QString& interface_name, const ZelSignal& signal)
        : QTreeWidgetItem(item_type), shape_(shape), choice_{interface_name, signal.name()},
          short_name_(signal.name().section('.', -1)), direction_(signal.direction()), value_type_(signal.value_type()),
          mode_(signal.mode()), rate_(signal.rate()), min_(signal.min()), max_(signal.max()), offset_(signal.offset()),
          factor_(signal.factor())
    {
    }

    const Choice& choice() const { return choice_; }

    QVariant data(int index, int role) const override
    {
        const Column column = columns_of(shape_)[index];
        if (role == Qt::DisplayRole)
            return text_of(column);
        return role == Qt::TextAlignmentRole ? alignment_of(column) : QVariant();
    }

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int index = treeWidget()->sortColumn();
        const auto sensitivity = shape_ == Shape::list ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return text(index).compare(other.text(index), sensitivity) < 0;
    }

private:
    QString text_of(Column column) const
    {
        switch (column) {
        case Column::name: return short_name_;
        case Column::message: return choice_.signal_name.section('.', -2, -2);
        case Column::database: return choice_.signal_name.section('.', 0, -3).replace('.', '/');
        case Column::interface: return choice_.interface_name;
        case Column::direction: return direction_text(direction_);
        case Column::format: return format_text(value_type_);
        case Column::type: return mode_text(mode_);
        case Column::rate: return QString::number(rate_) + SignalSelectListView::tr("ms");
        case Column::min: return QString::number(min_);
        case Column::max: return QString::number(max_);
        case Column::offset: return QString::number(offset_);
        case Column::factor: return QString::number(factor_);
        }
        return {};
    }

    Shape shape_;
    Choice choice_;
    QString short_name_;
    ZelSignalDirection direction_;
    ZelSignalType value_type_;
    ZelSignalMode mode_;
    int rate_;
    double min_;
    double max_;
    double offset_;
    double factor_;
};

/// A row for an interface or a part of a name. It sorts as the signals beside it do.
class PathItem : public QTreeWidgetItem {
public:
    explicit PathItem(const QString& name) : QTreeWidgetItem(QStringList(name)) {}

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int index = treeWidget()->sortColumn();
        return text(index) < other.text(index);
    }
};

void collect_selected(const QTreeWidgetItem& parent, bool parent_chosen, std::vector<Choice>& choices)
{
    for (int row = 0; row < parent.childCount(); ++row) {
        const QTreeWidgetItem& item = *parent.child(row);
        const bool chosen = parent_chosen || item.isSelected();
        if (const auto choice = SignalSelectListView::signal_of(item); choice && chosen)
            choices.push_back(*choice);
        collect_selected(item, chosen, choices);
    }
}

} // namespace

SignalSelectListView::SignalSelectListView(Shape shape, QWidget* parent) : QTreeWidget(parent), shape_(shape)
{
    setObjectName(shape == Shape::tree ? "signal_tree" : "signal_list");
    setSelectionMode(ExtendedSelection);
    setUniformRowHeights(true);
    setRootIsDecorated(shape == Shape::tree);
    header()->setStretchLastSection(false);
    for (int index = 0; const Column column : columns_of(shape)) {
        headerItem()->setText(index, tr(column_titles[int(column)]));
        headerItem()->setTextAlignment(index++, alignment_of(column));
    }
}

void SignalSelectListView::add_interface(const QString& interface_name, std::span<const ZelSignal* const> offered)
{
    if (shape_ == Shape::tree) {
        add_to_tree(interface_name, offered);
        return;
    }
    QList<QTreeWidgetItem*> items;
    for (const ZelSignal* signal : offered)
        items.append(new SignalSelectItem(shape_, interface_name, *signal));
    addTopLevelItems(items);
}

void SignalSelectListView::add_to_tree(const QString& interface_name, std::span<const ZelSignal* const> offered)
{
    auto* root = new PathItem(interface_name);
    QHash<QPair<QTreeWidgetItem*, QString>, QTreeWidgetItem*> nodes;
    for (const ZelSignal* signal : offered) {
        QStringList path = signal->name().split('.');
        path.removeLast();
        if (signal->has_flag(ZelSignal::from_script))
            path.prepend(tr("Script Defined"));

        QTreeWidgetItem* parent = root;
        for (const QString& part : path) {
            QTreeWidgetItem*& node = nodes[{parent, part}];
            if (!node) {
                node = new PathItem(part);
                parent->addChild(node);
            }
            parent = node;
        }
        parent->addChild(new SignalSelectItem(shape_, interface_name, *signal));
    }
    addTopLevelItem(root);
}

void SignalSelectListView::finish_filling()
{
    header()->setSortIndicator(0, Qt::AscendingOrder);
    setSortingEnabled(true);
    header()->resizeSections(QHeaderView::ResizeToContents);
    if (shape_ == Shape::list)
        return;
    // The rows of the signals are still folded away.
    for (int index = 1; index < columnCount(); ++index)
        setColumnWidth(index, std::max(columnWidth(index), fontMetrics().horizontalAdvance("-0.00000")));
    setColumnWidth(0, tree_name_width);
}

std::vector<Choice> SignalSelectListView::selected_signals() const
{
    std::vector<Choice> choices;
    collect_selected(*invisibleRootItem(), false, choices);
    return choices;
}

std::optional<Choice> SignalSelectListView::signal_of(const QTreeWidgetItem& item)
{
    if (item.type() != SignalSelectItem::item_type)
        return std::nullopt;
    return static_cast<const SignalSelectItem&>(item).choice();
}

void SignalSelectListView::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty()) {
        for (QTreeWidgetItemIterator item(this); *item; ++item) {
            if ((*item)->text(0).startsWith(event->text(), Qt::CaseInsensitive)) {
                scrollToItem(*item);
                break;
            }
        }
    }
    QTreeWidget::keyPressEvent(event);
}
