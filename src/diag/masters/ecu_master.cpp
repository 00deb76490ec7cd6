#include "diag/masters/ecu_master.h"

#include "ecudesc/model/log_listener.h"

#include <algorithm>
#include <cstdarg>

namespace {

constexpr std::size_t longest_line = 1024;
constexpr char hex_digits[] = "0123456789abcdef";

} // namespace

EcuMaster::EcuMaster()
    : pending_(std::make_unique<std::array<Packet, pending_capacity>>()), response_(std::make_unique<Packet>())
{
}

EcuMaster::~EcuMaster() = default;

void EcuMaster::reset_base()
{
    max_cto_ = 0;
    max_dto_ = 0;
    log_details_ = true;
    trace_ = true;
    connected_ = false;
    busy_ = false;
}

std::string EcuMaster::ecu_identification(int) const
{
    return {};
}

int EcuMaster::wait_for_response(uint32_t milliseconds)
{
    const auto time = milliseconds ? std::chrono::milliseconds(milliseconds) : response_timeout_;
    return wait_for_response_until(std::chrono::steady_clock::now() + time);
}

int EcuMaster::wait_for_response_until(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(response_mutex_);
    if (!response_arrived_.wait_until(lock, deadline, [this] { return pending_count_ > 0 || aborted_; }) || aborted_)
        return ecu_status::timeout;
    *response_ = (*pending_)[pending_first_];
    pending_first_ = (pending_first_ + 1) % pending_capacity;
    --pending_count_;
    return 0;
}

void EcuMaster::abort_wait()
{
    {
        std::lock_guard lock(response_mutex_);
        aborted_ = true;
    }
    response_arrived_.notify_all();
}

void EcuMaster::resume_waits()
{
    std::lock_guard lock(response_mutex_);
    aborted_ = false;
}

int EcuMaster::send_command(std::span<const uint8_t> packet)
{
    {
        std::lock_guard lock(response_mutex_);
        pending_count_ = 0;
    }
    return transmit(packet);
}

void EcuMaster::post_response(std::span<const uint8_t> packet)
{
    {
        std::lock_guard lock(response_mutex_);
        if (pending_count_ == pending_capacity) {
            pending_first_ = (pending_first_ + 1) % pending_capacity;
            --pending_count_;
        }
        Packet& slot = (*pending_)[(pending_first_ + pending_count_) % pending_capacity];
        slot.length = std::min(packet.size(), slot.bytes.size());
        std::copy_n(packet.begin(), slot.length, slot.bytes.begin());
        ++pending_count_;
    }
    response_arrived_.notify_one();
}

int EcuMaster::clear_daq_lists()
{
    std::vector<std::unique_ptr<DaqList>> lists;
    {
        std::lock_guard lock(daq_mutex_);
        lists.swap(daq_lists_);
    }
    return 0;
}

int EcuMaster::add_daq_list(std::unique_ptr<DaqList> list)
{
    std::lock_guard lock(daq_mutex_);
    const auto place = std::ranges::find_if(
        daq_lists_, [&](const auto& other) { return other->event_channel() >= list->event_channel(); });
    daq_lists_.insert(place, std::move(list));
    return 0;
}

DaqList* EcuMaster::find_daq_list(uint32_t event_channel) const
{
    const auto found =
        std::ranges::find_if(daq_lists_, [&](const auto& list) { return list->event_channel() == event_channel; });
    return found == daq_lists_.end() ? nullptr : found->get();
}

void EcuMaster::write_trace(const char* prefix, const char* command, std::span<const uint8_t> packet, std::size_t shown,
                            const char* result, std::size_t hidden_from) const
{
    if (!trace_ || !log_)
        return;
    std::string line = prefix;
    line += command;
    line += " / ";
    const std::size_t count = std::min(shown, packet.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= hidden_from) {
            line += "** ";
            continue;
        }
        line += hex_digits[packet[i] >> 4];
        line += hex_digits[packet[i] & 0xf];
        line += ' ';
    }
    line += " -> ";
    line += result;
    line += '\n';
    log_->print("%s", line.c_str());
}

void EcuMaster::detail(const char* format, ...) const
{
    if (!log_details_ || !log_)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = ph_format(longest_line, format, arguments);
    va_end(arguments);
    log_->print("%s", text.c_str());
}
