/*
 * Holds the output format and destination of a data window and ties its entries to a recorder
 * during a measurement. `edit` and `read_configuration` supply `writer_`; `start` describes a
 * channel per entry to it, starts the recorder and then gives each entry the recorder and a
 * column, through which `process_value` records. `stop` undoes this. `recorded_entries_` keeps the
 * entries alive in between, and tells `edit` that a recording is on.
 */
#include "core/data_window/signal_output.h"

#include "base/paths.h"
#include "config/config_group.h"
#include "core/data_window/signal_display_list.h"
#include "interfaces/db_signal.h"
#include "logging/signals/dialogs/dialog_measure_log.h"
#include "logging/signals/output_configuration.h"
#include "logging/signals/output_format.h"
#include "logging/signals/output_writer.h"
#include "netdb/db_signal.h"
#include "widgets/prompts.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

/// The narrowest type that holds every value of an integer signal.
OutputValueType integer_channel_type(const ZelSignal& signal)
{
    const auto* bound = dynamic_cast<const ZelDbSignal*>(&signal);
    const CANdbSignal* definition = bound ? bound->db_signal() : nullptr;
    if (!definition)
        return OutputValueType::signed_integer;

    // Reckoned as a double, so that a length of 64 bits does not overflow as an integer shift
    // would.
    const double raw_count = std::ldexp(1.0, int(definition->bit_length));
    const double lowest_raw = definition->value_type == CANdbValueType::signed_int ? -raw_count / 2 : 0;
    // A negative factor reverses the range, hence the sorting: raw -128 to 127 with factor -1
    // becomes -127 to 128. The braces choose the `minmax` that returns values; the two-argument
    // one would return references to temporaries.
    const auto [lowest, highest] =
        std::minmax({definition->to_physical(lowest_raw), definition->to_physical(lowest_raw + raw_count - 1)});
    // With factor 1, 16 unsigned bits end at 65535 and take the signed type, while 32 unsigned
    // bits end at 4294967295 and need the unsigned one. A range that fits neither becomes real.
    if (lowest >= INT32_MIN && highest <= INT32_MAX)
        return OutputValueType::signed_integer;
    return lowest >= 0 && highest <= UINT32_MAX ? OutputValueType::unsigned_integer : OutputValueType::real;
}

OutputValueType channel_type(const ZelSignal* signal)
{
    switch (signal ? signal->value_type() : ZelSignalType::none) {
    case ZelSignalType::integer: return integer_channel_type(*signal);
    case ZelSignalType::real: return OutputValueType::real;
    default: return OutputValueType::unsigned_integer;
    }
}

QString with_start_time(QString file_name)
{
    // Replaces each `$` in a copy, so the stored destination keeps it for the next start. The C
    // locale keeps the digits the same in every language.
    return file_name.replace('$', '_' + QLocale::c().toString(QDateTime::currentDateTime(), "yyyyMMdd-hhmmss"));
}

} // namespace

ZelSignalOutput::ZelSignalOutput() = default;

ZelSignalOutput::~ZelSignalOutput()
{
    // Entries can outlive this object, and would otherwise keep a pointer to its `recorder_`.
    stop();
}

bool ZelSignalOutput::edit(QWidget* parent)
{
    ZelDialogMeasureLog dialog(parent);
    dialog.set_writer(writer_.get());
    dialog.set_file_name(destination_);
    const bool accepted = run_dialog(dialog);
    // A script may have started a measurement meanwhile, whose writer must stay.
    if (!accepted || !recorded_entries_.empty())
        return false;
    destination_ = dialog.file_name();
    return dialog.hand_over(writer_);
}

void ZelSignalOutput::define_channels(const ZelSignalDisplayList& list)
{
    writer_->set_channel_count(list.count());
    for (int column = 0; column < list.count(); ++column) {
        const ZelSignal* signal = list.at(column)->signal();
        // A missing or nameless signal in column 2 is called `signal_2`.
        const bool has_name = signal && !signal->name().isEmpty();
        writer_->set_channel_name(column, has_name ? signal->name() : "signal_" + QString::number(column));
        writer_->set_channel_unit(column, signal ? signal->unit() : QString());
        const OutputValueType type = channel_type(signal);
        writer_->set_channel_type(column, type);
        // Marks integers whose range made them real. A null signal has the unsigned type, so the
        // left side excludes it before the dereference.
        writer_->channel_at(column)->holds_integers =
            type == OutputValueType::real && signal->value_type() == ZelSignalType::integer;
    }
}

bool ZelSignalOutput::start(const ZelSignalDisplayList& list)
{
    stop();
    // Having nothing to record is no failure.
    if (!writer_ || destination_.isEmpty() || list.count() == 0)
        return true;

    define_channels(list);
    writer_->set_file_name(with_start_time(destination_));
    if (!recorder_.start(*writer_))
        return false;
    for (ZelSignalDisplayEntry* entry : list) {
        entry->recorder_ = &recorder_;
        // `stop` has emptied the vector, so its size counts from 0 and matches the columns of
        // `define_channels`.
        entry->column_ = int(recorded_entries_.size());
        recorded_entries_.push_back(entry->shared_from_this());
    }
    return true;
}

void ZelSignalOutput::stop()
{
    recorder_.stop();
    // This also reaches entries that have left the list since `start`.
    for (const auto& entry : recorded_entries_)
        entry->recorder_ = nullptr;
    recorded_entries_.clear();
}

void ZelSignalOutput::write_configuration(PnxConfigGroup& group) const
{
    PnxConfigGroup& files = *group.add_group("files");
    files.write_string_twice("destination_file", destination_);
    files.write_string("output_format", writer_ ? writer_->format_entry()->name() : QString());
    if (writer_)
        write_output_options(*writer_, *group.add_group("backend_options"));
}

void ZelSignalOutput::read_configuration(const PnxConfigGroup& group)
{
    if (const PnxConfigGroup* files = group.get_group("files")) {
        destination_ = native_stored_path(files->read_string("destination_file"));
        const OutputFormat* format = OutputFormat::find(files->read_string("output_format"));
        // An unknown format leaves no writer, and `start` then records nothing.
        writer_ = format ? format->create_writer() : nullptr;
    }
    const PnxConfigGroup* options = group.get_group("backend_options");
    if (writer_ && options)
        read_output_options(*writer_, *options);
}
