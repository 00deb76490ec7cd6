#pragma once

#include "config/config.h"
#include "diag/diag_if.h"
#include "interfaces/measurement.h"
#include "platform/descriptor.h"
#include "platform/ip_socket.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/simulated_ecu.h"
#include "targets/target_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace test_support {

/// The simulated XCP ECU behind its own socket: it answers whoever sent the last command.
///
/// It can hold a single response back, past the master's time-out, while it answers the commands after it at once.
class EcuOnUdp {
public:
    using Clock = std::chrono::steady_clock;

    explicit EcuOnUdp(platform::Ipv4Endpoint at) : ecu(SimulatedEcu::Protocol::xcp_on_udp)
    {
        EXPECT_TRUE(socket_.open() && socket_.bind(at));
        ecu.set_sender([this](uint32_t, std::span<const uint8_t> packet) { send(packet); });
        pump_ = std::jthread([this](std::stop_token stop) {
            std::vector<uint8_t> buffer(65536);
            while (!stop.stop_requested()) {
                send_due_answer();
                const platform::Handle handles[] = {socket_.handle()};
                if (platform::wait_for_any(handles, 5) != 0)
                    continue;
                const auto datagram = socket_.receive(buffer);
                if (!datagram)
                    continue;
                {
                    const std::lock_guard lock(mutex_);
                    master_ = datagram->sender;
                }
                ecu.receive(std::span(buffer).first(std::min(datagram->length, buffer.size())));
            }
        });
    }

    /// The next response (not a DTO) goes out only after the delay.
    void delay_next_answer(std::chrono::milliseconds delay)
    {
        const std::lock_guard lock(mutex_);
        delay_ = delay;
    }

    /// How many responses were sent late.
    int late_answers() const
    {
        const std::lock_guard lock(mutex_);
        return late_answers_;
    }

    SimulatedEcu ecu;

private:
    static constexpr uint8_t first_response_pid = 0xfe; ///< ERR and RES

    void send(std::span<const uint8_t> packet)
    {
        const std::lock_guard lock(mutex_);
        if (delay_ && packet.size() > 4 && packet[4] >= first_response_pid) {
            held_ = {packet.begin(), packet.end()};
            due_ = Clock::now() + *delay_;
            delay_.reset();
            return;
        }
        socket_.send_to(packet, master_);
    }

    void send_due_answer()
    {
        const std::lock_guard lock(mutex_);
        if (held_.empty() || Clock::now() < due_)
            return;
        socket_.send_to(held_, master_);
        held_.clear();
        ++late_answers_;
    }

    platform::UdpSocket socket_;
    mutable std::mutex mutex_;
    platform::Ipv4Endpoint master_;
    std::optional<std::chrono::milliseconds> delay_;
    std::vector<uint8_t> held_;
    Clock::time_point due_;
    int late_answers_ = 0;
    std::jthread pump_;
};

/// A UDP interface "Udp1" and a diagnostics interface "Diag1" of a configuration, with a measurement of both.
///
///     DiagOnUdp setup;
///     const QString description = setup.folder.write("engine.a2l", text);
///     ASSERT_TRUE(setup.create("[Udp]\n...[Diag]\n...db_file_0=\"" + description + "\"\n"));
///     setup.diag().signal_list() ...
class DiagOnUdp {
public:
    DiagOnUdp()
    {
        register_target_interface_types(registry);
        registry.append(ZelDiagIf::type());
    }

    /// Makes the interfaces of the groups "Udp" and "Diag" of the configuration's text.
    bool create(const QString& configuration)
    {
        PnxConfig config;
        config.parse(configuration.toStdString());
        udp_ = ZelSignalIf::create("Udp", config.get_group("Udp"), &host, &host.notification, registry);
        diag_ = ZelSignalIf::create("Diag", config.get_group("Diag"), &host, &host.notification, registry);
        return udp_ && diag_;
    }

    ZelDiagIf& diag() const { return static_cast<ZelDiagIf&>(*diag_); }
    ZelMeasurement& measurement() { return measurement_; }

    ScopedStartupOptions options;
    TempDir folder;
    FakeHost host;
    ZelSignalIfRegistry registry;

private:
    std::unique_ptr<ZelSignalIf> udp_;
    std::unique_ptr<ZelSignalIf> diag_;
    ZelMeasurement measurement_{host, registry}; ///< goes first
};

} // namespace test_support
