#include "can/can_frame.h"

#include "base/number_text.h"

namespace {

constexpr std::array<uint8_t, 16> fd_lengths{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};

struct FlagLetter {
    char letter;
    uint32_t flag;
};

// In the order in which they are written.
constexpr std::array flag_letters{
    FlagLetter{'x', CANMSG_FLAG_EXT_ID},   FlagLetter{'r', CANMSG_FLAG_REMOTE}, FlagLetter{'w', CANMSG_FLAG_WAKEUP},
    FlagLetter{'s', CANMSG_FLAG_ONE_SHOT}, FlagLetter{'l', CANMSG_FLAG_FDF},    FlagLetter{'+', CANMSG_FLAG_BRS},
};
constexpr char hex_letter = 'h';

constexpr char lower_case(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool is_error_frame_text(std::string_view text)
{
    constexpr std::size_t shortest = 3;
    const auto abbreviates = [text](std::string_view word) {
        return std::ranges::equal(text, word.substr(0, text.size()), {}, lower_case);
    };
    return text.size() >= shortest && (abbreviates("error frame") || abbreviates("errorframe"));
}

} // namespace

uint8_t can_fd_length_of_code(unsigned code)
{
    return fd_lengths[code % fd_lengths.size()];
}

uint8_t can_fd_code_of_length(std::size_t length)
{
    return uint8_t(std::ranges::lower_bound(fd_lengths, std::min(length, CAN_MAX_FD_LENGTH)) - fd_lengths.begin());
}

void CanFrame::set_key(uint32_t key)
{
    id = key & ~CANDB_KEY_EXTENDED;
    flags = (key & CANDB_KEY_EXTENDED) != 0 ? flags | CANMSG_FLAG_EXT_ID : flags & ~CANMSG_FLAG_EXT_ID;
}

void CanFrame::set_payload(std::span<const uint8_t> bytes)
{
    dlc = uint8_t(std::min(bytes.size(), data.size()));
    std::fill(std::copy_n(bytes.begin(), dlc, data.begin()), data.end(), 0);
}

void CanFrame::set_time_us(int64_t microseconds)
{
    microseconds = std::max<int64_t>(microseconds, 0);
    timestamp = uint32_t(microseconds / 1000);
    time_fraction = uint8_t(microseconds % 1000 / microseconds_per_fraction);
}

int CanFrame::parse_id_text(std::string_view text)
{
    if (text.empty())
        return -1;
    id = 0;
    flags = 0;
    if (is_error_frame_text(text)) {
        flags = CANMSG_FLAG_ERROR;
        dlc = 0;
        return 0;
    }

    int base = 10;
    for (; !text.empty(); text.remove_suffix(1)) {
        const char letter = lower_case(text.back());
        if (const auto* known = std::ranges::find(flag_letters, letter, &FlagLetter::letter);
            known != flag_letters.end())
            flags |= known->flag;
        else if (letter == hex_letter)
            base = 16;
        else
            break;
    }
    return std::from_chars(text.data(), text.data() + text.size(), id, base).ec == std::errc() ? 0 : -1;
}

std::string CanFrame::id_text(bool hexadecimal) const
{
    if (has_flag(CANMSG_FLAG_ERROR))
        return "ERROR FRAME";

    CanFrame plain = *this;
    plain.set_key(key());
    std::string text = QString::number(plain.id, hexadecimal ? 16 : 10).toUpper().toStdString();
    if (hexadecimal)
        text += hex_letter;
    for (const auto& [letter, flag] : flag_letters) {
        if (plain.has_flag(flag))
            text += letter;
    }
    return text;
}

void CanFrame::parse_data_text(std::string_view text)
{
    std::size_t position = 0;
    uint8_t value = 0;
    for (const char c : text) {
        if (const int digit = hex_digit_value(c); digit >= 0)
            value = uint8_t(value << 4 | digit);
        else if (c == ' ' && position < data.size())
            data[position++] = std::exchange(value, 0);
    }
    if (position < data.size())
        data[position] = value;
}

std::string CanFrame::data_text() const
{
    std::string text;
    for (const uint8_t byte : payload()) {
        if (!text.empty())
            text += ' ';
        append_hex(text, byte, 2, LetterCase::upper);
    }
    return text;
}
