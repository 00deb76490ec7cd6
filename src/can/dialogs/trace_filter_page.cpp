/*
 * Runs one page of the trace filter form, for either standard or extended identifiers. The member
 * list_ holds the filter: the buttons change it first, and show_ranges() then rebuilds the view
 * from it, so that view rows and list ranges share their indexes. Text in the identifier fields
 * passes through read_id(), which accepts the message names from offer_messages() as well as
 * numbers.
 */
#include "can/dialogs/trace_filter_page.h"

#include "base/number_text.h"
#include "can/dialogs/id_kind_widgets.h"
#include "netdb/cluster_list.h"
#include "widgets/prompts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTreeWidget>

namespace {

constexpr int hexadecimal = 16;

QString id_text(uint32_t id)
{
    return "0x" + QString::number(id, hexadecimal);
}

QString range_text(const QString& start, const QString& end)
{
    return start + " .. " + end;
}

/// "256", "0x100" or "100h", and nothing else: a mistyped identifier must not become another one.
std::optional<uint32_t> parse_id(const QString& text)
{
    if (text.startsWith("0x", Qt::CaseInsensitive))
        return parse_number<uint32_t>(text.mid(2).toStdString(), hexadecimal);
    if (text.endsWith('h', Qt::CaseInsensitive))
        return parse_number<uint32_t>(text.chopped(1).toStdString(), hexadecimal);
    return parse_number<uint32_t>(text.toStdString());
}

} // namespace

TraceFilterPage::TraceFilterPage(QWidget& page, bool extended) : list_(extended)
{
    const IdKindWidgets widgets(page, extended);
    active_ = widgets.get<QAbstractButton>("cb_%1_filter_active");
    pass_ = widgets.get<QAbstractButton>("rb_%1_pass");
    block_ = widgets.get<QAbstractButton>("rb_%1_block");
    delete_ = widgets.get<QAbstractButton>("pb_%1_delete");
    optimize_ = widgets.get<QAbstractButton>("pb_%1_optimize");
    single_ = widgets.get<QComboBox>("cb_%1_single_id");
    start_ = widgets.get<QComboBox>("cb_%1_start_id");
    end_ = widgets.get<QComboBox>("cb_%1_end_id");
    view_ = widgets.get<QTreeWidget>("lv_%1");

    connect(active_, &QAbstractButton::toggled, this, [this](bool on) { list_.set_active(on); });
    // Watching one of the two buttons suffices as long as they exclude each other.
    connect(pass_, &QAbstractButton::toggled, this,
            [this](bool on) { list_.set_filter_type(on ? CanIdFilterType::pass : CanIdFilterType::block); });
    // A single identifier is a range whose start and end are equal.
    connect(widgets.get<QAbstractButton>("pb_%1_add_single"), &QAbstractButton::clicked, this,
            [this] { add_range(*single_, *single_); });
    connect(widgets.get<QAbstractButton>("pb_%1_add_range"), &QAbstractButton::clicked, this,
            [this] { add_range(*start_, *end_); });
    connect(delete_, &QAbstractButton::clicked, this, &TraceFilterPage::delete_selected);
    connect(optimize_, &QAbstractButton::clicked, this, [this] {
        list_.optimize();
        show_ranges();
    });
    connect(view_, &QTreeWidget::itemSelectionChanged, this, &TraceFilterPage::show_state);
    // Brings the widgets in line with a new list once the connections exist.
    load(CanIdFilterList(extended));
}

void TraceFilterPage::offer_messages(const CANdbClusterList& databases)
{
    ids_by_name_.clear();
    names_by_id_.clear();
    QStringList names;
    for (const CANdbMessage* message : databases.messages()) {
        if (message->extended != list_.is_extended() || message->id > list_.max_id())
            continue;
        const QString name = QString::fromStdString(message->name());
        names_by_id_.emplace(message->id, name);
        // When names repeat, the first message keeps the name and the fields offer it once.
        if (ids_by_name_.emplace(name, message->id).second)
            names.append(name);
    }
    names.sort(Qt::CaseInsensitive);
    for (QComboBox* field : {single_, start_, end_}) {
        field->clear();
        field->addItems(names);
        // Otherwise the first message would stay preselected.
        field->setCurrentIndex(-1);
    }
    // The rows show message names, which may have changed.
    show_ranges();
}

void TraceFilterPage::load(const CanIdFilterList& list)
{
    list_ = list;
    // The toggled handlers write the same values into list_ again, which changes nothing.
    active_->setChecked(list.is_active());
    (list.filter_type() == CanIdFilterType::pass ? pass_ : block_)->setChecked(true);
    show_ranges();
}

std::optional<uint32_t> TraceFilterPage::read_id(const QComboBox& field) const
{
    const QString text = field.currentText().trimmed();
    // Names come first, so a message called 100h is found by name and not read as 0x100.
    if (const auto named = ids_by_name_.find(text); named != ids_by_name_.end())
        return named->second;
    // With a highest identifier of 0x7ff, 0x800 is refused rather than cut off.
    if (const auto id = parse_id(text); id && *id <= list_.max_id())
        return id;
    show_warning(
        view_->window(), view_->window()->windowTitle(),
        tr("'%1' is neither the name of a message nor an identifier from 0 to %2.").arg(text, id_text(list_.max_id())));
    return std::nullopt;
}

void TraceFilterPage::add_range(const QComboBox& start_field, const QComboBox& end_field)
{
    const auto start = read_id(start_field);
    // A bad start ends the reading, so the user gets one warning and not two.
    const auto end = start ? read_id(end_field) : std::nullopt;
    if (end && list_.add_range(*start, *end))
        show_ranges(int(list_.ranges().size()) - 1);
}

void TraceFilterPage::delete_selected()
{
    // Without a selection this looks up null, which gives -1.
    const int row = view_->indexOfTopLevelItem(view_->selectedItems().value(0));
    if (row < 0)
        return;
    list_.remove_range(std::size_t(row));
    // Selects the row that moved up, or the new last one: deleting row 2 of rows 0 to 2 selects
    // row 1, and deleting the only range gives -1.
    show_ranges(std::min(row, int(list_.ranges().size()) - 1));
}

QString TraceFilterPage::range_names(const CanIdRange& range) const
{
    const auto name_of = [this](uint32_t id) { return names_by_id_.contains(id) ? names_by_id_.at(id) : id_text(id); };
    // Numbers alone are already in the first column; with one end named, the other shows as a
    // number.
    if (!names_by_id_.contains(range.start) && !names_by_id_.contains(range.end))
        return {};
    return range.start == range.end ? name_of(range.start) : range_text(name_of(range.start), name_of(range.end));
}

void TraceFilterPage::show_ranges(int selected_row)
{
    view_->clear();
    for (const CanIdRange& range : list_.ranges()) {
        const QString start = id_text(range.start);
        new QTreeWidgetItem(
            view_, {range.start == range.end ? start : range_text(start, id_text(range.end)), range_names(range)});
    }
    // Not left to the header: when that lays the rows out while it is being painted, the old rows stay on the screen.
    view_->resizeColumnToContents(0);
    // A row of -1 has no item, so nothing is selected.
    view_->setCurrentItem(view_->topLevelItem(selected_row));
    // Called directly because the optimize button depends on the number of ranges, which can
    // change without a selection signal.
    show_state();
}

void TraceFilterPage::show_state()
{
    delete_->setEnabled(!view_->selectedItems().isEmpty());
    optimize_->setEnabled(list_.ranges().size() > 1);
}
