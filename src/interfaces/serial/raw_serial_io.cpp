#include "interfaces/serial/raw_serial_io.h"

#include "interfaces/log_format.h"
#include "interfaces/startup_options.h"
#include "platform/clock.h"
#include "platform/scheduling.h"

#include <QDeadlineTimer>

#include <array>
#include <system_error>

namespace {

using platform::SerialPort;

constexpr std::size_t queue_size = 2047;
constexpr std::size_t queue_block = 1024;
constexpr int sample_interval_ms = 2;
constexpr int drain_time_ms = 1000;

QString failure_text(const SerialPort::Failure& failure, const QString& port)
{
    switch (failure.step) {
    case SerialPort::Failure::Step::get_state: return "GetCommConfig() failed !";
    case SerialPort::Failure::Step::set_state: return "SetCommConfig() failed";
    case SerialPort::Failure::Step::purge: return "PurgeComm() failed";
    case SerialPort::Failure::Step::open: break;
    }
    return "Create File '" + platform::serial_device_path(port) + "' failed: " + QString::number(failure.error_number);
}

} // namespace

int SerialMarkDecoder::decode(uint8_t byte)
{
    constexpr uint8_t mark = 0xff;
    const int seen = std::exchange(marks_seen_, 0);
    if ((seen == 0 && byte == mark) || (seen == 1 && byte == 0)) {
        marks_seen_ = seen + 1;
        return nothing;
    }
    return seen == 2 && byte == 0 ? line_break : byte;
}

ZelRawSerialIo::ZelRawSerialIo(std::unique_ptr<SerialPort> port, Owner owner)
    : port_(std::move(port)), owner_(std::move(owner)), received_(queue_size, queue_block, queue_size),
      to_transmit_(queue_size, queue_block, queue_size)
{
}

QString ZelRawSerialIo::start(const platform::SerialSettings& settings)
{
    if (const auto failure = port_->open(settings, SerialPort::Breaks::marked))
        return failure_text(*failure, settings.port);
    port_->set_line(SerialPort::OutputLine::rts, false);
    port_->set_line(SerialPort::OutputLine::dtr, false);
    decoder_ = {};
    lines_ = port_->input_lines();
    connected_ = true;
    try {
        thread_ = std::thread(&ZelRawSerialIo::run, this);
    } catch (const std::system_error& error) {
        connected_ = false;
        port_->close();
        return QString::fromLocal8Bit(error.what());
    }
    return {};
}

void ZelRawSerialIo::stop()
{
    if (is_running()) {
        stop_event_.set();
        thread_.join();
    }
    port_->close();
    received_.flush();
    to_transmit_.flush();
}

bool ZelRawSerialIo::queue_transmit(uint8_t byte)
{
    const bool queued = to_transmit_.push(byte) == 0;
    transmit_event_.set();
    return queued;
}

void ZelRawSerialIo::run()
{
    if (const int error = startup_options().raises_threads() ? platform::set_thread_realtime(true) : 0)
        qCDebug(runtime_log, "ZelRawSerialIo: SetThreadPriority() failed, stat=0x%08x", error);

    const std::array events{stop_event_.handle(), transmit_event_.handle()};
    while (!stop_event_.reset()) {
        transmit_event_.reset();
        transmit();
        receive();
        sample_lines();
        // While the queue is full the system keeps the bytes, and we look again shortly.
        const bool has_room = received_.count() < queue_size;
        const bool must_look = connected_ && (lines_ || !has_room);
        port_->wait(connected_ && has_room, !to_transmit_.is_empty(),
                    must_look ? sample_interval_ms : platform::wait_forever, events);
    }
    drain();
}

void ZelRawSerialIo::receive()
{
    std::array<uint8_t, queue_size> buffer;
    const int count = connected_ ? port_->read(std::span(buffer).first(queue_size - received_.count())) : 0;
    if (count == SerialPort::gone)
        return note_hang_up();
    for (const uint8_t byte : std::span(buffer).first(count)) {
        const int decoded = decoder_.decode(byte);
        if (decoded == SerialMarkDecoder::line_break)
            owner_.line_event(SerialEvent::line_break, false);
        else if (decoded != SerialMarkDecoder::nothing)
            received_.push(uint8_t(decoded));
    }
    if (count > 0)
        receive_event_.set();
}

void ZelRawSerialIo::transmit()
{
    std::array<uint8_t, queue_size> buffer;
    const auto waiting = std::span(buffer).first(to_transmit_.count());
    to_transmit_.read(0, waiting);
    const int count = connected_ ? port_->write(waiting) : SerialPort::gone;
    if (count == SerialPort::gone)
        note_hang_up();
    to_transmit_.advance_head(count == SerialPort::gone ? waiting.size() : std::size_t(count));
}

void ZelRawSerialIo::sample_lines()
{
    using Lines = SerialPort::InputLines;
    constexpr std::pair<bool Lines::*, SerialEvent> watched[] = {
        {&Lines::cts, SerialEvent::cts}, {&Lines::dsr, SerialEvent::dsr}, {&Lines::ring, SerialEvent::ring}};
    if (!lines_)
        return;
    const Lines former = *lines_;
    lines_ = port_->input_lines();
    for (const auto& [line, event] : watched) {
        if (lines_ && (*lines_).*line != former.*line)
            owner_.line_event(event, (*lines_).*line);
    }
}

void ZelRawSerialIo::drain()
{
    const QDeadlineTimer deadline(drain_time_ms);
    for (transmit(); connected_ && (!to_transmit_.is_empty() || port_->is_sending()); transmit()) {
        if (deadline.hasExpired())
            return;
        sleep_ms(sample_interval_ms);
    }
}

void ZelRawSerialIo::note_hang_up()
{
    if (std::exchange(connected_, false))
        owner_.hung_up();
}
