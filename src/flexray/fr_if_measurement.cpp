// ZelFrIf: the start and the stop, sending and the receive step.

#include "flexray/fr_if.h"

#include "base/paths.h"
#include "can/db_signal_feed.h"
#include "ecudesc/model/workspace.h"
#include "flexray/flexray_log.h"
#include "flexray/fr_packets.h"
#include "flexray/fr_script_binding.h"
#include "flexray/register_script.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_registration.h"
#include "interfaces/triggers/frame_condition_table.h"
#include "netdb/keys.h"
#include "platform/event.h"

#include <QFile>

#include <array>
#include <system_error>

namespace {

/// The CHI file line by line, each line with its end; empty when it cannot be read.
QString read_chi_file(const QString& path)
{
    QFile file(native_stored_path(path));
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The card takes 8-bit text, which Latin-1 carries through unchanged.
    QString text;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        text += QString::fromLatin1(line) + '\n';
    }
    return text;
}

/// The layers in which FlexRay clusters and controllers are searched.
std::vector<const PhLayer*> layers_of(const PhWorkspace* workspace)
{
    std::vector<const PhLayer*> layers;
    if (workspace) {
        for (const PhLayer* layer : workspace->layers)
            layers.push_back(layer);
    }
    return layers;
}

QString short_name(const PhElement& element)
{
    return QString::fromUtf8(element.name().c_str());
}

} // namespace

int ZelFrIf::run_init_hooks()
{
    script_host().clear_data_segment();
    return ZelSignalIf::run_init_hooks();
}

const PhCluster* ZelFrIf::find_fibex_cluster() const
{
    for (const PhLayer* layer : layers_of(description_workspace())) {
        for (const PhCluster* cluster : layer->clusters) {
            if (cluster->protocol_type == PhBusType::flexray &&
                short_name(*layer) + "::" + short_name(*cluster) == fibex_cluster_name_) {
                qCDebug(flexray_log, "FOUND: fibex_ph_cluster");
                return cluster;
            }
        }
    }
    return nullptr;
}

const PhController* ZelFrIf::find_fibex_controller() const
{
    for (const PhLayer* layer : layers_of(description_workspace())) {
        for (const PhEcu* ecu : layer->ecus) {
            for (const PhController* controller : ecu->controllers) {
                const PhChannel* channel = controller->channel.get();
                const bool is_flexray = channel && channel->protocol_type == PhBusType::flexray;
                if (is_flexray && short_name(*layer) + "::" + short_name(*ecu) + "::" + short_name(*controller) ==
                                      fibex_controller_name_) {
                    qCDebug(flexray_log, "FOUND: fibex_ph_controller");
                    return controller;
                }
            }
        }
    }
    return nullptr;
}

QString ZelFrIf::controller_configuration() const
{
    if (use_chi_) {
        QString text = read_chi_file(chi_file_);
        if (text.isEmpty())
            log_warning(tr("No CHI Information"));
        return text;
    }
    const PhCluster* cluster = use_cluster_fibex_ ? find_fibex_cluster() : nullptr;
    const PhController* controller = use_controller_fibex_ ? find_fibex_controller() : nullptr;
    // A side that uses its parameter list feeds the list into the registers.
    const FrParameterSource cluster_source = use_cluster_fibex_
                                                 ? FrParameterSource(cluster ? cluster->properties.get() : nullptr)
                                                 : FrParameterSource(driver_->cluster_parameters());
    const FrParameterSource controller_source =
        use_controller_fibex_ ? FrParameterSource(controller ? controller->properties.get() : nullptr)
                              : FrParameterSource(driver_->controller_parameters());
    return fr_register_script(cluster_source, controller_source);
}

int ZelFrIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    build_trigger_conditions();
    signal_feed_->connect_new_signals();
    const QString text = controller_configuration();
    qCDebug(flexray_log, "CHI: %s", qUtf8Printable(text));
    return open_card(text) == 0 ? 0 : -1;
}

int ZelFrIf::open_card(const QString& configuration)
{
    if (const int status = driver_->open(channel_); status != FlexRayDriver::done) {
        log_error(tr("Open command failed (%1).").arg(status));
        return -1;
    }
    if (const int status = driver_->configure(configuration); status != FlexRayDriver::done) {
        log_error(tr("Setup command failed (%1).").arg(status));
        return -1;
    }
    try {
        notification_event_ = std::make_unique<ZelEvent>();
    } catch (const std::system_error& failure) {
        log_error(tr("Notify command failed (%1).").arg(QString::fromLocal8Bit(failure.what())));
        return -1;
    }
    if (const int status = driver_->set_event(notification_event_->handle()); status != FlexRayDriver::done) {
        log_error(tr("Notify command failed (%1).").arg(status));
        return -1;
    }
    if (const int status = driver_->start(coldstart_, wakeup_, monitoring_); status != FlexRayDriver::done) {
        log_error(tr("Start command failed (%1).").arg(status));
        return -1;
    }
    if (!add_notification_handle(notification_event_->handle())) {
        log_error(tr("Notify command failed (%1).").arg(FlexRayDriver::library_error));
        return -1;
    }
    return 0;
}

void ZelFrIf::build_trigger_conditions()
{
    conditions_->build(name(), [this](const QString& start, const QString& end) {
        std::optional<ZelFrameConditionTable::KeyRange> keys;
        if (start.trimmed().isEmpty() || end.trimmed().isEmpty())
            return keys;
        const std::string first = start.trimmed().toStdString();
        const std::string last = end.trimmed().toStdString();
        keys = ZelFrameConditionTable::KeyRange{resolve_message_id(databases(), first).value_or(0),
                                                resolve_message_id(databases(), last).value_or(0)};
        return keys;
    });
}

int ZelFrIf::stop()
{
    qCDebug(flexray_log, "ZelFrIf::stop () - entry");
    if (!stop_thread())
        return -1;
    const int result = ZelSignalIf::stop();
    close_card();
    signal_feed_->disconnect_all();
    conditions_->clear();
    qCDebug(flexray_log, "ZelFrIf::stop () - done");
    return result;
}

void ZelFrIf::close_card()
{
    driver_->stop();
    // What the card still delivers; a card that did not stop, or a hook that sends on every acknowledge, would
    // deliver for ever.
    constexpr std::size_t most_frames_after_stop = std::size_t(FR_SLOT_COUNT) * FR_CYCLE_COUNT;
    receive_frames(most_frames_after_stop);
    driver_->close();
    notification_event_.reset();
}

int ZelFrIf::send_message(const FrFrame& frame)
{
    return driver_->transmit(frame) == FlexRayDriver::done ? 0 : -1;
}

int ZelFrIf::bus_on()
{
    return driver_->start(coldstart_, wakeup_, monitoring_) == FlexRayDriver::done ? 0 : -1;
}

int ZelFrIf::bus_off()
{
    return driver_->stop() == FlexRayDriver::done ? 0 : -1;
}

int ZelFrIf::write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    if (write_database_signal(registration.signal(), value))
        return communication_ok;
    return ZelSignalIf::write_signal_value(registration, value);
}

int ZelFrIf::rt_receive()
{
    // A card that never pauses leaves the thread time for its timers, its triggers and the stop.
    constexpr std::size_t frames_per_step = 4096;
    if (notification_event_)
        notification_event_->reset();
    if (receive_frames(frames_per_step) == frames_per_step && notification_event_)
        notification_event_->set();
    return 0;
}

std::size_t ZelFrIf::receive_frames(std::size_t limit)
{
    signal_feed_->connect_new_signals();
    std::size_t count = 0;
    while (count < limit && driver_->receive(frame_) == FlexRayDriver::done) {
        receive_frame(frame_);
        ++count;
    }
    return count;
}

void ZelFrIf::receive_frame(const FrFrame& frame)
{
    if (filter_.block_all)
        return;
    conditions_->evaluate(frame.id, std::span(frame.data).first<8>());
    if (!databases().clusters().empty() && (frame.flags & FRMSG_FLAG_NULL_FRAME) == 0) {
        databases().decode_frame(frame.id * CANDB_SUB_INDEX_COUNT + frame.cycle, frame.data.data(), frame.length,
                                 int64_t(frame.time_ms()) * 1000, CANdbKeyKind::slot_and_cycle);
    }
    publish_packet(frame);
    if (script_binding_->run_frame_hooks(frame) == FrScriptBinding::Verdict::consumed)
        return;
    dispatch_frame(frame.payload(),
                   ZelTimestamp::from_microseconds(int64_t(frame.time_sec) * 1'000'000 + frame.time_usec),
                   {.id = frame.id, .flags = frame.flags}, {frame.id, 0, 0, 0});
}

void ZelFrIf::publish_packet(const FrFrame& frame)
{
    fill_fr_packet(packet_, frame);
    packet_source_.notify(packet_);
}
