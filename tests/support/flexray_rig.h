#pragma once

#include "base/packet_source.h"
#include "flexray/flexcard_driver.h"
#include "flexray/fr_if.h"
#include "interfaces/measurement.h"
#include "netdb/file_format.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/logged_lines.h"

#include <QLibrary>

#include <condition_variable>
#include <list>

namespace test_support {

/// The control functions of the simulated card library, which the interfaces load in place of the vendor's: the same
/// copy, found by the library's name.
class SimulatedCards {
public:
    SimulatedCards() : library_(name)
    {
        FlexCardDriver::set_library_name(name);
        library_.load();
        resolve(reset, "fcsimReset");
        resolve(fail_next, "fcsimFailNext");
        resolve(set_cycle, "fcsimSetCycle");
        resolve(queue_timestamp, "fcsimQueueTimestamp");
        resolve(queue_frame_bytes, "fcsimQueueFrame");
        resolve(queue_unknown, "fcsimQueueUnknown");
        resolve(deliver, "fcsimDeliver");
        resolve(configuration, "fcsimConfiguration");
        resolve(transmission_count, "fcsimTransmissionCount");
        resolve(transmission_bytes, "fcsimTransmission");
        resolve(start_arguments, "fcsimStartArguments");
        resolve(opened_card, "fcsimOpenedCard");
        resolve(is_open, "fcsimIsOpen");
        resolve(outstanding_lists, "fcsimOutstandingLists");
        reset();
    }
    ~SimulatedCards() { FlexCardDriver::set_library_name(name); }

    static constexpr auto name = "fcBase";

    static constexpr uint32_t not_null = 1u << 13; ///< the header's indicator of a frame with a payload
    static constexpr uint8_t valid = 0x1;

    void queue_frame(uint32_t slot, uint8_t cycle, uint8_t channel, std::vector<uint8_t> data,
                     uint32_t header = not_null, uint8_t status = valid) const
    {
        queue_frame_bytes(slot, cycle, channel, header, status, data.data(), uint32_t(data.size()));
    }

    struct Transmission {
        uint32_t buffer = 0;
        int words = -1;
        std::vector<uint8_t> data;
    };
    Transmission transmission(int index) const
    {
        Transmission sent;
        std::array<uint8_t, 254> bytes{};
        sent.words = transmission_bytes(index, &sent.buffer, bytes.data(), uint32_t(bytes.size()));
        sent.data.assign(bytes.begin(), bytes.begin() + std::max(0, sent.words * 2));
        return sent;
    }

    void (*reset)() = nullptr;
    void (*fail_next)(const char* entry, uint32_t code) = nullptr;
    void (*set_cycle)(uint8_t cycle) = nullptr;
    void (*queue_timestamp)(uint32_t time_us) = nullptr;
    void (*queue_frame_bytes)(uint32_t slot, uint8_t cycle, uint8_t channel, uint32_t header, uint8_t status,
                              const uint8_t* data, uint32_t length) = nullptr;
    void (*queue_unknown)() = nullptr;
    void (*deliver)() = nullptr;
    const char* (*configuration)() = nullptr;
    int (*transmission_count)() = nullptr;
    int (*transmission_bytes)(int index, uint32_t* buffer, uint8_t* data, uint32_t size) = nullptr;
    void (*start_arguments)(uint32_t* arguments) = nullptr;
    uint32_t (*opened_card)() = nullptr;
    int (*is_open)() = nullptr;
    int (*outstanding_lists)() = nullptr;

private:
    template <class Function>
    void resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(library_.resolve(name));
        if (!function)
            throw std::runtime_error("the simulated card library lacks " + std::string(name));
    }

    QLibrary library_;
};

/// Keeps the packets of a packet source as rows of texts and numbers.
class PacketRecorder : public ZelPacketListener {
public:
    struct Row {
        uint32_t time_ms;
        std::string channel;
        std::string flags;
        uint32_t id;
        uint32_t cycle;
        uint32_t length;
        std::vector<uint8_t> data;
    };

    int on_packet(ZelPacket& packet) override
    {
        const std::span<const uint8_t> data = packet.field(5);
        const std::scoped_lock lock(mutex_);
        rows_.push_back({packet.time_ms(), std::string(packet.text(0)), std::string(packet.text(1)),
                         packet.uint_value(2), packet.uint_value(3), packet.uint_value(4),
                         std::vector<uint8_t>(data.begin(), data.end())});
        grown_.notify_all();
        return 0;
    }

    std::vector<Row> rows(std::size_t count = 0) const
    {
        std::unique_lock lock(mutex_);
        grown_.wait_for(lock, std::chrono::seconds(30), [&] { return rows_.size() >= count; });
        return rows_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::vector<Row> rows_;
};

/// FlexRay interfaces on the simulated cards, with a real measurement around them.
class FlexRayRig {
public:
    struct Setup {
        QByteArray database{}; ///< the text of a DBC file; its cluster is named "net"
        QByteArray script{};
        std::function<void(FrSettings&)> adjust{};
    };

    FlexRayRig()
    {
        register_network_database_formats();
        registry.append(ZelFrIf::type());
    }
    ~FlexRayRig() { measurement.stop(); }

    ZelFrIf& add() { return add(Setup()); }
    ZelFrIf& add(const Setup& setup)
    {
        ZelFrIf& interface = create(nullptr);
        FrSettings settings = interface.settings();
        settings.active = true;
        const auto write = [&](const QString& name, const QByteArray& text) {
            return text.isEmpty() ? QString() : folder.write(interface.name() + '/' + name, text);
        };
        if (!setup.database.isEmpty())
            settings.description_files = QStringList{write("net.dbc", setup.database)};
        settings.script_file = write("script.sig", setup.script);
        if (setup.adjust)
            setup.adjust(settings);
        interface.apply_configuration(settings);
        return interface;
    }

    /// An interface as the loading of a configuration makes it.
    ZelFrIf& create(const PnxConfigGroup* group)
    {
        interfaces_.push_back(ZelSignalIf::create(ZelFrIf::type_key, group, &host, &host.notification, registry));
        return static_cast<ZelFrIf&>(*interfaces_.back());
    }

    void remove(const ZelFrIf& interface)
    {
        std::erase_if(interfaces_, [&](const auto& owned) { return owned.get() == &interface; });
    }

    PacketRecorder& record(ZelFrIf& interface)
    {
        PacketRecorder& recorder = recorders_.emplace_back();
        interface.packet_channel(0)->add_listener(recorder);
        return recorder;
    }

    bool start() { return measurement.start() == ZelMeasurement::StartResult::started; }
    void stop() { measurement.stop(); }

    std::vector<std::string> printed(const ZelFrIf& interface) const
    {
        return logged_lines(host, interface.display_name() + ": > ");
    }

    SimulatedCards cards;
    ScopedStartupOptions options;
    TempDir folder;
    FakeHost host;
    ZelSignalIfRegistry registry;

private:
    std::list<PacketRecorder> recorders_;
    std::vector<std::unique_ptr<ZelSignalIf>> interfaces_;

public:
    ZelMeasurement measurement{host, registry}; // destroyed before the interfaces
};

} // namespace test_support
