// ZelSimRecIf: the data file, its columns and its replay.

#include "simrec/simrec_if.h"

#include "base/byte_order.h"
#include "base/paths.h"
#include "interfaces/log_format.h"
#include "interfaces/measurement_time.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/script_trigger.h"
#include "interfaces/signal_list.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr QLatin1String signal_prefix("replay.", 7);
constexpr int column_rate_ms = 10;
constexpr double column_minimum = -10.0;
constexpr double column_maximum = 10.0;
constexpr int first_line_delay_ms = 5;
constexpr int line_period_ms = 10;
constexpr int record_member_size = 8;
/// How far the script's thread may fall behind the replay, held up by a slow hook or a busy machine, before the
/// oldest lines give way without reaching the "DataRecord" hook...
constexpr int record_backlog_ms = 10'000;
/// ...unless the lines are so wide that holding that many would take more memory than this.
constexpr std::size_t record_backlog_bytes = std::size_t(64) << 20;

/// Records of this size that the queue to the hook holds: all lines of the backlog, within its memory.
std::size_t record_backlog(std::size_t record_size)
{
    constexpr std::size_t lines = record_backlog_ms / line_period_ms;
    return std::clamp<std::size_t>(record_backlog_bytes / std::max<std::size_t>(record_size, 1), 1, lines);
}

/// The time that a line's first number stamps, to the nearest microsecond, so that 1.13 is not 1.129999; never
/// before 0.
ZelTimestamp stamp_of(double seconds)
{
    constexpr double latest = 2'000'000'000.0;
    if (!(seconds > 0))
        return {};
    return ZelTimestamp::from_microseconds(std::llround(std::min(seconds, latest) * 1e6));
}

} // namespace

int ZelSimRecIf::read_data_file()
{
    data_loaded_ = false;
    columns_.clear();
    const QString path = native_stored_path(data_file_);
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        log_error(tr("Unable to open data file '%1'.").arg(data_file_));
        return -1;
    }
    data_file_stamp_ = file.lastModified();

    std::string header;
    {
        SimRecLineReader reader;
        std::string_view line;
        if (reader.open(path) && reader.read_line(line))
            header = std::string(simrec_data::trim(simrec_data::without_byte_order_mark(line)));
    }
    for (ZelSignal* signal : signal_list()) {
        if (signal->has_flag(ZelSignal::from_data_file))
            signal->clear_flags(ZelSignal::defined);
    }
    if (!header.empty()) {
        log_info(tr("Reading signals (%1).").arg(QString::fromStdString(header)));
        if (simrec_data::is_header(header)) {
            for (const QString& name : simrec_data::column_names(header))
                take_column(name);
        }
    }
    if (notification())
        notification()->notify_reload_start(name());
    announce_reloaded_signals(ZelSignal::from_data_file);
    if (notification())
        notification()->notify_reload_finished(name());
    discard_signal_selection();
    data_loaded_ = true;
    return 0;
}

void ZelSimRecIf::take_column(const QString& column_name)
{
    if (column_name.isEmpty()) {
        columns_.push_back({});
        return;
    }
    const QString signal_name = signal_prefix + column_name;
    ZelSignal* signal = signal_list().find(signal_name);
    const bool existed = signal != nullptr;
    if (existed) {
        signal->set_flags(ZelSignal::changed);
    } else {
        auto created = std::make_unique<ZelSignal>(signal_name);
        created->set_flags(ZelSignal::created);
        signal = signal_list().at(signal_list().add(std::move(created)));
    }
    signal->set_owner(this);
    if (signal->has_flag(ZelSignal::predefined))
        log_warning(tr("Signal '%1' is pre-defined.").arg(signal_name));
    signal->set_value_type(ZelSignalType::real);
    signal->set_direction(ZelSignalDirection::input_output);
    signal->set_characteristic(ZelSignalCharacteristic::continuous);
    signal->set_mode(ZelSignalMode::event);
    signal->set_rate(column_rate_ms);
    signal->set_min(column_minimum);
    signal->set_max(column_maximum);
    signal->clear_flags(ZelSignal::placeholder);
    signal->set_flags(ZelSignal::from_data_file | ZelSignal::defined);
    columns_.push_back({column_name, signal, std::nullopt});
    if (existed && signal->use_count() > 0 && notification())
        notification()->notify_signal_changed(name(), signal_name);
}

int ZelSimRecIf::open_data_file()
{
    close_data_file();
    if (data_file_.isEmpty())
        return -1;
    if (!data_reader_.open(native_stored_path(data_file_))) {
        log_error(tr("Unable to open data file '%1'.").arg(data_file_));
        return -2;
    }
    return 0;
}

void ZelSimRecIf::close_data_file()
{
    data_reader_.close();
}

int ZelSimRecIf::start_replay()
{
    const auto bound =
        std::size_t(std::ranges::count_if(columns_, [](const Column& column) { return column.offset.has_value(); }));
    record_values_.assign(bound, 0.0);
    record_bytes_.assign(bound * record_member_size, 0);
    records_.reset(record_bytes_.size(), record_backlog(record_bytes_.size()));
    data_ended_ = false;

    open_data_file();
    if (data_reader_.is_open()) {
        std::string_view header;
        if (!data_reader_.read_line(header)) {
            log_error(tr("Unable to read the first line of data file '%1'.").arg(data_file_));
            close_data_file();
            return -3;
        }
    }
    if (timer_wheel())
        timer_wheel()->add_timer(replay_timer_, first_line_delay_ms);
    return 0;
}

// The data end at the end of the file or at a malformed number, while the video may play on: its signals follow it
// until the measurement stops.
int ZelSimRecIf::replay_step()
{
    int result = 0;
    if (data_reader_.is_open() && !data_paused_ && !data_ended_) {
        result = replay_data_line();
        data_ended_ = result != 0;
    }
    update_video_signals();
    if (timer_wheel())
        timer_wheel()->add_timer(replay_timer_, line_period_ms);
    return result;
}

// Runs on the thread that drives the timer wheel, and allocates nothing once the reader's buffer has grown.
int ZelSimRecIf::replay_data_line()
{
    if (!data_reader_.is_open())
        return -1;
    std::string_view line;
    if (!data_reader_.read_line(line))
        return -2;

    simrec_data::Fields fields(simrec_data::trim(line));
    std::string_view field;
    std::size_t column = 0;
    std::optional<ZelTimestamp> stamp;
    int result = 0;
    for (; fields.next(field); ++column) {
        double value = 0;
        const simrec_data::FieldValue kind = simrec_data::read_number(field, value);
        if (kind == simrec_data::FieldValue::malformed) {
            result = -1;
            break;
        }
        if (kind == simrec_data::FieldValue::none || column >= columns_.size())
            continue;
        if (!stamp)
            stamp = stamp_of(value);
        const Column& target = columns_[column];
        if (target.signal)
            target.signal->notify_consumers(ZelSignalValue(value, *stamp));
        if (target.offset) {
            const std::size_t member = (*target.offset - record_address_) / record_member_size;
            if (member < record_values_.size())
                record_values_[member] = value;
        }
    }
    deliver_record();
    return result;
}

void ZelSimRecIf::deliver_record()
{
    if (!data_lines_trigger_)
        return;
    for (std::size_t member = 0; member < record_values_.size(); ++member)
        store_le<double>(&record_bytes_[member * record_member_size], record_values_[member]);
    records_.push(record_bytes_);
    data_lines_trigger_->queue();
}

// A hook that keeps up leaves at most two lines waiting at the stop: one that came while it ran, and one that came
// just before the stop, which the thread left as it ended. More than that, or any line that gave way, means that it
// fell behind: then every line that never reached it counts, those that still wait too.
void ZelSimRecIf::report_lost_records()
{
    constexpr std::size_t left_by_a_hook_that_keeps_up = 2;
    const std::size_t waiting = records_.discard();
    std::size_t lost = records_.take_overwritten();
    if (lost > 0 || waiting > left_by_a_hook_that_keeps_up)
        lost += waiting;
    if (lost > 0)
        log_warning(tr("The script fell behind the replay of data file '%1': %2 lines did not reach its \"DataRecord\" "
                       "hook.")
                        .arg(data_file_)
                        .arg(lost));
}

// On the interface's own thread, with the script mutex held. A hook slower than the lines would find a record waiting
// after every run: the loop gives way to a stop between two runs, and the stop counts what is left.
void ZelSimRecIf::run_data_record_hooks()
{
    ScriptHost& script = script_host();
    DataSegment& memory = script.runtime().program();
    while (!is_stopping() &&
           records_.pop([&](std::span<const uint8_t> record) { memory.data_write_bytes(record_address_, record); }))
        script.run(data_record_trigger_->function());
}
