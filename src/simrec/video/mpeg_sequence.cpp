#include "simrec/video/mpeg_sequence.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint8_t sequence_header_code = 0xb3;
constexpr uint8_t extension_code = 0xb5;
constexpr int sequence_extension_id = 1;

/// Where the next start code with that value begins, from `from` on; the size of the bytes where none does.
std::size_t find_start_code(std::span<const uint8_t> bytes, std::size_t from, uint8_t code)
{
    constexpr std::array<uint8_t, 3> prefix = {0, 0, 1};
    for (auto at = bytes.begin() + std::ptrdiff_t(std::min(from, bytes.size()));;) {
        at = std::search(at, bytes.end(), prefix.begin(), prefix.end());
        if (bytes.end() - at < 4)
            return bytes.size();
        if (at[3] == code)
            return std::size_t(at - bytes.begin());
        at += 3;
    }
}

} // namespace

std::optional<AVRational> mpeg_sequence_rate(std::span<const uint8_t> bytes)
{
    // The rates that the four bits after the aspect ratio stand for; 0 and 9 to 15 are reserved.
    constexpr std::array<AVRational, 9> rates = {
        {{0, 1}, {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};
    const std::size_t header = find_start_code(bytes, 0, sequence_header_code);
    // The start code, 12 bits each of width and height, then 4 of the aspect ratio and 4 of the rate.
    if (bytes.size() - header < 8)
        return std::nullopt;
    const int code = bytes[header + 7] & 0x0f;
    if (code == 0 || code >= int(rates.size()))
        return std::nullopt;
    AVRational rate = rates[std::size_t(code)];
    // The sequence extension, the first extension after the header of an MPEG-2 sequence, scales it by (n + 1) / (d +
    // 1): after its identifier come 36 bits of profile, sizes and rates and a low-delay bit.
    const std::size_t extension = find_start_code(bytes, header + 4, extension_code);
    if (bytes.size() - extension >= 10 && bytes[extension + 4] >> 4 == sequence_extension_id) {
        const uint8_t scale = bytes[extension + 9];
        rate = av_mul_q(rate, AVRational{(scale >> 5 & 3) + 1, (scale & 0x1f) + 1});
    }
    return rate;
}
