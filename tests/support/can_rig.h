#pragma once

#include "can/can_if.h"
#include "can/frame_receiver.h"
#include "can/registration.h"
#include "can/tp/transport_protocol.h"
#include "interfaces/measurement.h"
#include "netdb/file_format.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/logged_lines.h"

#include <condition_variable>
#include <list>
#include <ostream>

/// For test failures.
inline std::ostream& operator<<(std::ostream& stream, const CanFrame& frame)
{
    return stream << frame.id_text() << " [" << frame.data_text() << "] flags " << std::hex << frame.flags << std::dec;
}

namespace test_support {

inline CanFrame can_frame(uint32_t id, const std::vector<uint8_t>& data = {}, uint32_t flags = 0)
{
    CanFrame frame{.id = id, .flags = flags};
    frame.set_payload(data);
    return frame;
}

/// Keeps the frames that it gets.
class FrameRecorder : public CanFrameReceiver {
public:
    void put(const CanFrame& frame) override
    {
        const std::scoped_lock lock(mutex_);
        frames_.push_back(frame);
        grown_.notify_all();
    }

    /// All frames so far, once there are at least `count` or the time is up.
    std::vector<CanFrame> frames(std::size_t count = 0) const
    {
        std::unique_lock lock(mutex_);
        grown_.wait_for(lock, std::chrono::seconds(30), [&] { return frames_.size() >= count; });
        return frames_;
    }

    /// The same as texts like "123hx 11 22".
    std::vector<std::string> texts(std::size_t count = 0) const
    {
        std::vector<std::string> lines;
        for (const CanFrame& frame : frames(count))
            lines.push_back(frame.id_text() + (frame.dlc > 0 ? " " : "") + frame.data_text());
        return lines;
    }

    void clear()
    {
        const std::scoped_lock lock(mutex_);
        frames_.clear();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::vector<CanFrame> frames_;
};

/// CAN and LIN interfaces on the virtual cards, with a real measurement around them.
///
///     CanRig rig;
///     ZelCanIf& sender = rig.add();                       // "CAN1" on "Virtual #1 (Channel 1)"
///     FrameRecorder& seen = rig.record(rig.add({.script = "on message * { ... }"}));
///     ASSERT_TRUE(rig.start());
///     sender.send_message(can_frame(0x123, {1, 2}));
///     EXPECT_THAT(seen.texts(1), ElementsAre("123h 01 02"));
class CanRig {
public:
    struct Setup {
        QString type = "CAN";
        QByteArray database{}; ///< the text of a DBC file, or of an LDF for "LIN"; its cluster is named "net"
        QByteArray script{};
        std::function<void(CanSettings&)> adjust{}; ///< the channel is the first free one by then
    };

    CanRig()
    {
        register_network_database_formats();
        register_message_protocols();
        register_can_providers();
        register_transport_protocols();
        register_can_interface_types(registry);
        registry.call_global_init();
    }
    ~CanRig() { measurement.stop(); }

    ZelCanIf& add() { return add(Setup()); }
    ZelCanIf& add(const Setup& setup)
    {
        ZelCanIf& interface = create(setup.type, nullptr);
        interface.resolve_channel();
        CanSettings settings = interface.settings();
        if (setup.adjust)
            setup.adjust(settings);

        const auto write = [&](const QString& name, const QByteArray& text) {
            return text.isEmpty() ? QString() : folder.write(interface.name() + '/' + name, text);
        };
        const QString database = write(interface.is_lin() ? "net.ldf" : "net.dbc", setup.database);
        interface.apply_configuration(true, settings, {database}, write("script.sig", setup.script));
        return interface;
    }

    /// An interface as the loading of a configuration makes it.
    ZelCanIf& create(const QString& type, const PnxConfigGroup* group)
    {
        interfaces_.push_back(ZelSignalIf::create(type, group, &host, &host.notification, registry));
        return static_cast<ZelCanIf&>(*interfaces_.back());
    }

    void remove(const ZelCanIf& interface)
    {
        std::erase_if(interfaces_, [&](const auto& owned) { return owned.get() == &interface; });
    }

    /// Adds a receiver that lives as long as the rig.
    FrameRecorder& record(ZelCanIf& interface)
    {
        interface.add_receiver(&recorders_.emplace_back());
        return recorders_.back();
    }

    bool start() { return measurement.start() == ZelMeasurement::StartResult::started; }
    /// Whatever was sent before has reached the receivers when this returns.
    void stop() { measurement.stop(); }

    /// The lines that start with "> " of those that an interface's script has printed, without that mark.
    std::vector<std::string> printed(const ZelCanIf& interface) const
    {
        return logged_lines(host, interface.display_name() + ": > ");
    }

    ScopedStartupOptions options;
    TempDir folder;
    FakeHost host;
    ZelSignalIfRegistry registry;

private:
    std::list<FrameRecorder> recorders_;
    std::vector<std::unique_ptr<ZelSignalIf>> interfaces_;

public:
    ZelMeasurement measurement{host, registry}; // destroyed before the interfaces
};

} // namespace test_support
