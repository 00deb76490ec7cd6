#include "logging/signals/output_recorder.h"

#include "base/signal_value.h"
#include "logging/signals/output_writer.h"

#include <utility>

bool OutputRecorder::start(OutputWriter& writer)
{
    stop();

    const std::scoped_lock lock(mutex_);
    failed_ = false;
    unreported_failure_ = false;
    if (writer.open() != OutputResult::ok || !writer.writeHeader()) {
        writer.close();
        return false;
    }
    writer.clear_row();
    writer.set_time(0, 0);
    row_written_ = false;
    writer_ = &writer;
    return true;
}

void OutputRecorder::record(int channel, const ZelSignalValue& value, bool drives_rows)
{
    const std::scoped_lock lock(mutex_);
    if (!writer_ || failed_)
        return;

    if (value.is_integer())
        writer_->set_value_int(channel, value.to_int());
    else
        writer_->set_value_double(channel, value.to_double());
    if (!drives_rows)
        return;

    const int64_t second_before = writer_->time_seconds();
    write_rows_until(value.time.to_milliseconds());
    // Rows reach the file every second even when the owner's thread hangs and asks for no flush.
    if (writer_->time_seconds() != second_before)
        check(writer_->flush());
}

void OutputRecorder::flush()
{
    const std::scoped_lock lock(mutex_);
    if (writer_)
        check(writer_->flush());
}

void OutputRecorder::stop()
{
    // Completing a file can take long; with the writer withdrawn, it need not hold up the threads that bring values.
    std::unique_lock lock(mutex_);
    OutputWriter* writer = std::exchange(writer_, nullptr);
    lock.unlock();
    if (!writer)
        return;

    check(writer->writeTrailer());
    check(writer->close() == OutputResult::ok);
}

void OutputRecorder::write_rows_until(int64_t time_ms)
{
    if (writer_->time_implicit()) {
        const int interval = writer_->time_interval();
        while (!failed_ && time_ms - writer_->time_ms() > interval) {
            write_row();
            writer_->advance_time(interval);
        }
    } else if (time_ms > writer_->time_ms() || (!row_written_ && time_ms == writer_->time_ms())) {
        // The row time starts at 0 before any row is written: a first value stamped 0 s still makes its row.
        writer_->advance_time(time_ms - writer_->time_ms());
        write_row();
    }
}

void OutputRecorder::write_row()
{
    check(writer_->writeRow());
    writer_->clear_changed();
    row_written_ = true;
}

void OutputRecorder::check(bool succeeded)
{
    if (!succeeded && !std::exchange(failed_, true))
        unreported_failure_ = true;
}
