// The KWP 2000 side of the simulated ECU: requests and responses are single frames, a length byte and then the
// service bytes; a positive response carries the service identifier + 0x40, a negative one 0x7f, the service
// identifier and a response code.

#include "support/simulated_ecu.h"

#include <algorithm>

namespace test_support {

namespace {

enum : uint8_t {
    start_session = 0x10,
    read_by_address = 0x23,
    security_access = 0x27,
};

enum : uint8_t {
    service_not_supported = 0x11,
    sub_function_not_supported = 0x12,
    security_access_denied = 0x33,
    invalid_key = 0x35,
    response_pending = 0x78,
};

constexpr uint8_t negative = 0x7f;
constexpr uint8_t positive_offset = 0x40;

uint8_t positive(uint8_t sid)
{
    return uint8_t(sid + positive_offset);
}
constexpr uint8_t leave_session = 0x81;

} // namespace

void SimulatedEcu::handle_kwp(std::span<const uint8_t> frame)
{
    if (frame.size() < 2 || frame[0] == 0 || frame[0] > 7 || frame.size() < 1u + frame[0])
        return;
    const auto request = frame.subspan(1, frame[0]);
    const uint8_t sid = request[0];
    const auto reply = [&](std::vector<uint8_t> service, bool positive) {
        service.insert(service.begin(), uint8_t(service.size()));
        respond(std::move(service), positive);
    };
    const auto refuse = [&](uint8_t code) { reply({negative, sid, code}, false); };
    for (int i = 0; i < faults_.pending_answers; ++i)
        refuse(response_pending);
    if (const auto refusal = faults_.refusals.find(sid); refusal != faults_.refusals.end())
        return refuse(refusal->second);

    switch (sid) {
    case start_session:
        if (request.size() < 2)
            return refuse(sub_function_not_supported);
        connected_ = request[1] != leave_session;
        return reply({positive(sid), request[1]}, true);
    case security_access:
        if (request.size() == 2 && request[1] == 1)
            return reply(
                {positive(sid), 1, seed_.size() > 0 ? seed_[0] : uint8_t(0), seed_.size() > 1 ? seed_[1] : uint8_t(0)},
                true);
        if (request.size() == 4 && request[1] == 2) {
            if (!key_matches(request.subspan(2, 2)))
                return refuse(invalid_key);
            daq_locked_ = false;
            return reply({positive(sid), 2}, true);
        }
        return refuse(sub_function_not_supported);
    case read_by_address: {
        if (request.size() != 5 || request[4] == 0 || request[4] > 6)
            return refuse(sub_function_not_supported);
        if (daq_locked_)
            return refuse(security_access_denied);
        const uint32_t address = uint32_t(request[1]) << 16 | request[2] << 8 | request[3];
        std::vector<uint8_t> answer{positive(sid)};
        const auto bytes = read_locked(address, request[4], 0);
        answer.insert(answer.end(), bytes.begin(), bytes.end());
        return reply(std::move(answer), true);
    }
    default: return refuse(service_not_supported);
    }
}

} // namespace test_support
