#pragma once

#include "platform/event.h"
#include "platform/ip_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

/// A device that answers SCPI lines over TCP: it records the commands, and answers each query with its fragments, which
/// it sends apart. A query without fragments gets no answer. It can close the connection after a number of commands.
class ScpiServer {
public:
    using Fragments = std::vector<std::string>;

    ScpiServer(platform::Ipv4Endpoint at, std::map<std::string, Fragments> answers) : answers_(std::move(answers))
    {
        EXPECT_TRUE(listener_.listen(at)) << "cannot listen";
        thread_ = std::thread([this] { serve(); });
    }
    ~ScpiServer()
    {
        stop_.set();
        thread_.join();
    }

    /// Closes the connection once it has received that many commands in all.
    void close_after(std::size_t commands)
    {
        const std::lock_guard lock(mutex_);
        close_after_ = commands;
    }
    std::vector<std::string> commands() const
    {
        const std::lock_guard lock(mutex_);
        return commands_;
    }
    /// The time of each command since the first.
    std::vector<std::pair<std::string, std::chrono::milliseconds>> timed_commands() const
    {
        const std::lock_guard lock(mutex_);
        return timed_;
    }

private:
    void serve()
    {
        std::optional<platform::TcpConnection> connection;
        std::string line;
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const platform::Handle handles[] = {stop_.handle(), listener_.handle(),
                                                connection ? connection->handle() : platform::no_handle};
            const int ready = platform::wait_for_any(handles, 1000);
            if (ready == 0)
                return;
            if (ready == 1) {
                connection = listener_.accept();
                continue;
            }
            if (ready != 2)
                continue;
            std::array<uint8_t, 256> buffer{};
            const auto read = connection->read(buffer);
            if (read.state == platform::TcpConnection::Read::closed) {
                connection.reset();
                continue;
            }
            for (std::size_t i = 0; i < read.length; ++i) {
                if (buffer[i] != '\n') {
                    line += char(buffer[i]);
                    continue;
                }
                if (!command(*connection, line, std::chrono::steady_clock::now() - start)) {
                    connection.reset();
                    break;
                }
                line.clear();
            }
        }
    }

    /// False when the connection is to be closed.
    bool command(platform::TcpConnection& connection, const std::string& line, std::chrono::nanoseconds at)
    {
        Fragments fragments;
        {
            const std::lock_guard lock(mutex_);
            commands_.push_back(line);
            timed_.emplace_back(line, std::chrono::duration_cast<std::chrono::milliseconds>(at));
            if (commands_.size() >= close_after_)
                return false;
            if (const auto found = answers_.find(line); found != answers_.end())
                fragments = found->second;
        }
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            connection.send(std::span(reinterpret_cast<const uint8_t*>(fragments[i].data()), fragments[i].size()));
        }
        return true;
    }

    platform::TcpListener listener_;
    ZelEvent stop_;
    mutable std::mutex mutex_;
    std::map<std::string, Fragments> answers_;
    std::size_t close_after_ = SIZE_MAX;
    std::vector<std::string> commands_;
    std::vector<std::pair<std::string, std::chrono::milliseconds>> timed_;
    std::thread thread_;
};

} // namespace test_support
