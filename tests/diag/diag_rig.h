#pragma once

#include "diag/diag_if.h"
#include "diag/diag_signal.h"
#include "interfaces/runtime_events.h"
#include "interfaces/signal_list.h"
#include "support/can_rig.h"
#include "support/simulated_ecu.h"

#include <QTest>

#include <condition_variable>

namespace test_support {

inline QByteArray diag_fixture(const QString& name)
{
    return read_file(ZEL_TEST_DATA_DIR + "/" + name);
}

/// Keeps the values of one signal and lets the test wait for them.
class ValueRecorder : public ZelSignalConsumer {
public:
    explicit ValueRecorder(ZelSignal* signal) : signal_(signal) {}

    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue& value) override
    {
        const std::lock_guard lock(mutex_);
        values_.push_back(value);
        grown_.notify_all();
    }

    /// All values so far, once there are at least `count` or ten seconds have passed.
    std::vector<ZelSignalValue> values(std::size_t count = 0) const
    {
        std::unique_lock lock(mutex_);
        grown_.wait_for(lock, std::chrono::seconds(10), [&] { return values_.size() >= count; });
        return values_;
    }

private:
    ZelSignal* signal_;
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::vector<ZelSignalValue> values_;
};

/// The reasons of the communication failures that the interfaces reported, oldest first.
inline std::vector<QString> failures(const FakeHost& host)
{
    std::vector<QString> reasons;
    for (const auto* event : host.events<ZelCommunicationFailedEvent>())
        reasons.push_back(event->message());
    return reasons;
}

/// Answers the ECU's commands that reach its own CAN channel.
class EcuOnCan : public CanFrameReceiver {
public:
    EcuOnCan(SimulatedEcu& ecu, uint32_t request_id) : ecu_(ecu), request_id_(request_id) {}

    void put(const CanFrame& frame) override
    {
        if (frame.key() == request_id_ && !frame.has_flag(CANMSG_FLAG_TXACK))
            ecu_.receive(frame.payload());
    }

private:
    SimulatedEcu& ecu_;
    uint32_t request_id_;
};

/// A diagnostics interface "Diag1" on "CAN1", and a simulated ECU on "CAN2" of the same virtual bus.
///
///     DiagRig rig(SimulatedEcu::Protocol::xcp_on_can);
///     rig.load({"engine.a2l"});
///     rig.measure({{"speed", "10ms"}});
///     ValueRecorder& speed = rig.record("speed");
///     ASSERT_TRUE(rig.start());
class DiagRig {
public:
    struct Selection {
        const char* name;
        const char* raster = nullptr;
        int rate = 10;
    };

    explicit DiagRig(SimulatedEcu::Protocol protocol, uint32_t request_id = 0x7e0, uint32_t response_id = 0x7e8)
        : ecu(protocol), ecu_on_can_(ecu, request_id)
    {
        ecu.set_response_identifier(response_id);
        ecu.set_sender([this](uint32_t identifier, std::span<const uint8_t> packet) {
            ecu_bus.send_message(can_frame(identifier, {packet.begin(), packet.end()}));
        });
        ecu_bus.add_receiver(&ecu_on_can_);
        diag.set_active(true);
        diag.set_channel_name(bus.name());
        QObject::connect(&can.measurement, &ZelMeasurement::prepare_automatic_update, [this] {
            for (const auto& recorder : recorders_)
                diag.register_signal_consumer(recorder);
        });
    }
    ~DiagRig() { can.stop(); }

    void load(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths.append(can.folder.write(name, diag_fixture(name)));
        diag.set_description_files(paths);
    }

    void measure(const std::vector<Selection>& selections)
    {
        PhList<PhEntityRef> references;
        for (const Selection& selection : selections) {
            PhEntityRef& reference = references.append_new();
            reference.set_name(selection.name);
            reference.rate = ph_int(selection.rate);
            if (selection.raster)
                reference.raster_name = ph_string(selection.raster);
        }
        diag.set_entity_refs(std::move(references));
    }

    /// Registered at every start.
    ValueRecorder& record(const char* name)
    {
        return *recorders_.emplace_back(std::make_shared<ValueRecorder>(diag.signal_list().find(name)));
    }

    bool start() { return can.start(); }
    void stop() { can.stop(); }

    /// Waits, serving the GUI thread's events, until the condition holds; false after ten seconds.
    static bool wait_for(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10'000); }

    /// The running lists, once the ECU runs one.
    bool daq_running()
    {
        return wait_for([this] {
            const auto lists = ecu.daq_lists();
            return std::ranges::any_of(lists, &SimulatedEcu::DaqListState::running);
        });
    }

    CanRig can;
    ZelCanIf& bus = can.add();
    ZelCanIf& ecu_bus = can.add();
    SimulatedEcu ecu;
    ZelDiagIf diag{&can.host, &can.host.notification};

private:
    EcuOnCan ecu_on_can_;
    std::vector<std::shared_ptr<ValueRecorder>> recorders_;
};

} // namespace test_support
