#include "windows/signal_table/can_signal_table.h"

#include "config/config_group.h"
#include "netdb/cluster_list.h"
#include "widgets/keyboard_aware_table.h"
#include "windows/signal_table/signal_table_cells.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QSlider>

#include <set>

namespace {

/// By `signal_column`.
constexpr std::array<const char*, signal_column::count> width_keys{
    "col_width_name", "col_width_raw", "col_width_phys", "col_width_unit", "col_width_range",
};
constexpr int row_padding = 6;

QString raw_text(const CANdbSignal& signal, const CANdbRawValue& raw)
{
    if (raw.is_real)
        return QString::number(raw.real);
    return signal.value_type == CANdbValueType::unsigned_int ? QString::number(quint64(raw.integer))
                                                             : QString::number(qint64(raw.integer));
}

} // namespace

ZelCanSignalTable::ZelCanSignalTable(QWidget* parent, const QString& name, bool editable)
    : QWidget(parent), editable_(editable), table_(new ZelKeyboardAwareTable(this, "signal_table"))
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(table_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(table_);

    table_->setColumnCount(signal_column::count);
    table_->setHorizontalHeaderLabels({' ' + tr("Signal Name") + "  ", ' ' + tr("Raw Value") + "  ",
                                       ' ' + tr("Physical Value") + "  ", ' ' + tr("Unit") + "  ",
                                       ' ' + tr("Range") + "            "});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + row_padding);
    table_->setItemDelegate(new SignalTableDelegate(table_, [this](const QModelIndex& cell, const QString& text) {
        value_changed(cell.row(), cell.column(), text);
    }));

    // Sorted on a click only: rows must not move about while their values change.
    QHeaderView* header = table_->horizontalHeader();
    header->setHighlightSections(false);
    header->setSortIndicator(signal_column::name, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, table_->model(), &QAbstractItemModel::sort);
}

void ZelCanSignalTable::set_candb_cluster(const CANdbClusterList* databases)
{
    if (databases == databases_)
        return;
    end_edit();
    databases_ = databases;
    message_selected(find_message());
}

void ZelCanSignalTable::set_can_data(const CanFrame* frame, std::optional<uint32_t> database_key)
{
    // Copied first: the owner may answer the end of an edit by changing its frame.
    const std::optional<CanFrame> given = frame ? std::optional(*frame) : std::nullopt;
    if (!given || !frame_ || given->key() != frame_->key())
        end_edit();
    frame_ = given;
    database_key_ = database_key;
    message_selected(find_message());
}

void ZelCanSignalTable::end_edit()
{
    table_->end_edit();
}

const CANdbMessage* ZelCanSignalTable::find_message() const
{
    if (!frame_ || !databases_ || frame_->has_flag(CANMSG_FLAG_ERROR))
        return nullptr;
    const CANdbMessage* message = database_key_ ? databases_->find_message(*database_key_) : nullptr;
    return message ? message : databases_->find_message(frame_->key());
}

void ZelCanSignalTable::message_selected(const CANdbMessage* message)
{
    const bool is_new = std::exchange(message_, message) != message;
    if (is_new)
        table_->setRowCount(0);
    if (!message_)
        return;
    update_table_from_data();
    if (is_new)
        table_->setCurrentCell(0, 0);
    if (std::exchange(auto_adjust_, false))
        table_->resizeColumnsToContents();
}

const CANdbSignal& ZelCanSignalTable::signal_at(int row) const
{
    return static_cast<const SignalTableTextItem*>(table_->item(row, signal_column::name))->signal();
}

void ZelCanSignalTable::update_rows()
{
    const auto is_present = [this](const CANdbSignal& signal) {
        return signal.is_present(frame_->data.data(), frame_->payload().size());
    };

    std::set<const CANdbSignal*> shown;
    for (int row = table_->rowCount() - 1; row >= 0; --row) {
        if (is_present(signal_at(row)))
            shown.insert(&signal_at(row));
        else
            table_->removeRow(row);
    }
    for (const auto& signal : message_->signal_list()) {
        if (!shown.contains(signal.get()) && is_present(*signal))
            add_row(*signal);
    }
    if (table_->rowCount() > std::ssize(shown))
        table_->sortItems(signal_column::name);
}

void ZelCanSignalTable::add_row(const CANdbSignal& signal)
{
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, signal_column::name, new SignalTableTextItem(signal.name(), signal));
    table_->setItem(row, signal_column::raw, new SignalTableNumberItem(editable_, !signal.is_real()));
    table_->setItem(row, signal_column::physical, new SignalTableNumberItem(editable_, false));
    table_->setItem(row, signal_column::unit, new SignalTableTextItem(signal.unit, signal));
    table_->setItem(row, signal_column::range, new SignalTableRangeItem(signal));
    if (editable_)
        table_->setCellWidget(row, signal_column::range, make_slider(signal));
}

QSlider* ZelCanSignalTable::make_slider(const CANdbSignal& signal)
{
    const SliderScale scale(signal);
    auto* slider = new QSlider(Qt::Horizontal, table_);
    slider->setObjectName("table_slider");
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setRange(scale.minimum(), scale.maximum());
    connect(slider, &QSlider::valueChanged, this, [this, &signal](int value) { set_signal_raw_value(signal, value); });
    return slider;
}

void ZelCanSignalTable::update_table_from_data()
{
    update_rows();
    for (int row = 0; row < table_->rowCount(); ++row)
        update_row(row);
}

void ZelCanSignalTable::update_row(int row)
{
    const CANdbSignal& signal = signal_at(row);
    CANdbRawValue raw;
    const bool available = signal.extract(frame_->data.data(), frame_->payload().size(), raw) == 0;
    const double physical = signal.to_physical(raw.real);

    auto* raw_item = static_cast<SignalTableNumberItem*>(table_->item(row, signal_column::raw));
    auto* physical_item = static_cast<SignalTableNumberItem*>(table_->item(row, signal_column::physical));
    if (available) {
        raw_item->set_number(raw.real, raw_text(signal, raw));
        physical_item->set_number(physical, QString::number(physical));
    } else {
        raw_item->set_unavailable();
        physical_item->set_unavailable();
    }

    if (auto* slider = static_cast<QSlider*>(table_->cellWidget(row, signal_column::range))) {
        const QSignalBlocker not_by_the_user(slider);
        slider->setEnabled(available);
        if (!slider->isSliderDown())
            slider->setValue(SliderScale(signal).position_of(raw.real));
    } else {
        static_cast<SignalTableRangeItem*>(table_->item(row, signal_column::range))
            ->set_value(available ? std::optional(physical) : std::nullopt);
    }
}

void ZelCanSignalTable::value_changed(int row, int column, const QString& text)
{
    const CANdbSignal& signal = signal_at(row);
    uint8_t* data = frame_->data.data();
    const std::size_t length = frame_->payload().size();

    if (column == signal_column::physical)
        signal.encode_double(data, length, signal.to_raw(text.toDouble()));
    else if (signal.is_real())
        signal.encode_double(data, length, text.toDouble());
    else if (signal.value_type == CANdbValueType::unsigned_int)
        signal.encode_int(data, length, int64_t(text.toULongLong()));
    else
        signal.encode_int(data, length, text.toLongLong());
    report_edit(signal);
}

void ZelCanSignalTable::set_signal_raw_value(const CANdbSignal& signal, int slider_value)
{
    end_edit();
    signal.encode_double(frame_->data.data(), frame_->payload().size(), SliderScale(signal).raw_at(slider_value));
    report_edit(signal);
}

void ZelCanSignalTable::report_edit(const CANdbSignal& signal)
{
    update_table_from_data();
    emit can_data_changed(CanFrame(*frame_), signal);
}

void ZelCanSignalTable::write_column_widths(PnxConfigGroup& group) const
{
    for (int column = 0; column < signal_column::count; ++column)
        group.write_int(width_keys[std::size_t(column)], table_->columnWidth(column));
}

void ZelCanSignalTable::read_column_widths(const PnxConfigGroup& group)
{
    const QHeaderView& header = *table_->horizontalHeader();
    for (int column = 0; column < signal_column::count; ++column) {
        const int width = group.read_int(width_keys[std::size_t(column)], table_->columnWidth(column));
        table_->setColumnWidth(column, std::clamp(width, header.minimumSectionSize(), header.maximumSectionSize()));
    }
    auto_adjust_ = false;
}
