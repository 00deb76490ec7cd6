#pragma once

#include "platform/descriptor.h"

#include <QString>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace test_support {

/// The device at the far end of a serial port whose name is `port()`.
class PseudoTerminal {
public:
    PseudoTerminal() : far_end_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        std::array<char, 64> name{};
        if (unlockpt(far_end_.handle()) == 0 && ptsname_r(far_end_.handle(), name.data(), name.size()) == 0)
            port_ = name.data();
    }

    const QString& port() const { return port_; }

    bool send(std::string_view bytes)
    {
        return write(far_end_.handle(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }

    /// That many bytes, or those that came before the port closed or fell silent for a long time.
    std::string receive(std::size_t count)
    {
        std::string bytes;
        char byte = 0;
        while (bytes.size() < count && platform::wait_for_any(std::array{far_end_.handle()}, 30'000) == 0 &&
               read(far_end_.handle(), &byte, 1) == 1)
            bytes += byte;
        return bytes;
    }

    void unplug() { far_end_.close(); }

private:
    platform::Descriptor far_end_;
    QString port_;
};

} // namespace test_support
