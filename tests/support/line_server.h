#pragma once

#include "platform/event.h"
#include "platform/ip_socket.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace test_support {

/// The device end of a line protocol over TCP, on a thread of its own: it takes one connection at a time and hands
/// each line, without its '\n', to the handler, which may answer on the connection and returns false to close it.
class LineServer {
public:
    using Handler = std::function<bool(platform::TcpConnection& connection, const std::string& line)>;

    LineServer(platform::Ipv4Endpoint at, Handler handler) : handler_(std::move(handler))
    {
        listening_ = listener_.listen(at);
        thread_ = std::thread([this] { serve(); });
    }
    ~LineServer()
    {
        stop_.set();
        thread_.join();
    }
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    bool is_listening() const { return listening_; }

private:
    void serve()
    {
        std::optional<platform::TcpConnection> connection;
        std::string line;
        for (;;) {
            const platform::Handle handles[] = {stop_.handle(), listener_.handle(),
                                                connection ? connection->handle() : platform::no_handle};
            const int ready = platform::wait_for_any(handles, 1000);
            if (ready == 0)
                return;
            if (ready == 1) {
                connection = listener_.accept();
                line.clear();
                continue;
            }
            if (ready != 2)
                continue;
            std::array<uint8_t, 512> buffer{};
            const auto read = connection->read(buffer);
            if (read.state == platform::TcpConnection::Read::closed) {
                connection.reset();
                continue;
            }
            for (std::size_t i = 0; i < read.length; ++i) {
                if (buffer[i] != '\n') {
                    line += char(buffer[i]);
                } else if (!handler_(*connection, std::exchange(line, {}))) {
                    connection.reset();
                    break;
                }
            }
        }
    }

    Handler handler_;
    platform::TcpListener listener_;
    bool listening_ = false;
    ZelEvent stop_;
    std::thread thread_;
};

} // namespace test_support
