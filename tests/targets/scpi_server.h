#pragma once

#include "support/line_server.h"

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

    ScpiServer(platform::Ipv4Endpoint at, std::map<std::string, Fragments> answers)
        : answers_(std::move(answers)),
          server_(at, [this](platform::TcpConnection& connection, const std::string& line) {
              return command(connection, line, std::chrono::steady_clock::now() - start_);
          })
    {
        EXPECT_TRUE(server_.is_listening()) << "cannot listen";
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

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::map<std::string, Fragments> answers_;
    std::size_t close_after_ = SIZE_MAX;
    std::vector<std::string> commands_;
    std::vector<std::pair<std::string, std::chrono::milliseconds>> timed_;
    LineServer server_; ///< last: its thread uses all the above
};

} // namespace test_support
