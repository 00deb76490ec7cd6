/*
 * Reads recorded data files: SimRecLineReader delivers raw lines, and the functions of simrec_data
 * take them apart. A header goes through column_names, a sample through Fields and then
 * read_number. The text functions return views into the line they were given, and that line lives
 * in the reader's buffer until the next read_line or the reader's end. Whatever has to last longer
 * must be copied, as column_names does with its QStrings.
 */
#include "simrec/data_file.h"

#include "base/ascii.h"

#include <QFile>
#include <QSet>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace simrec_data {
namespace {

constexpr std::string_view spaces = " \t\r\n";

bool is_space(char c)
{
    return spaces.find(c) != std::string_view::npos;
}

std::string_view skip_spaces(std::string_view text)
{
    const auto start = text.find_first_not_of(spaces);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

/// The power of ten of a number's leading significant digit, as its text writes it: enough to tell a number too large
/// for a double from one too small.
long decimal_exponent(std::string_view number)
{
    // Caps the counts and the written exponent, so that a long row of digits cannot overflow a
    // long.
    constexpr long limit = 1'000'000;
    std::size_t i = 0;
    const auto skip = [&](auto wanted) {
        std::size_t count = 0;
        for (; i < number.size() && wanted(number[i]); ++i)
            ++count;
        return long(std::min<std::size_t>(count, limit));
    };
    // Leading zeros carry no weight. For 123.4e5 three digits follow, so leading is 2, and with
    // the exponent 5 the result is 7.
    skip([](char c) { return c == '0'; });
    long leading = skip(is_digit) - 1;
    // No significant digit stands before the point. For 0.00123 two zeros follow it, which gives
    // -1 - 2 = -3.
    if (leading < 0 && i < number.size() && number[i] == '.') {
        ++i;
        leading = -1 - skip([](char c) { return c == '0'; });
    }
    // The remaining digits do not change the magnitude; they are passed over to reach the
    // exponent.
    skip([](char c) { return is_digit(c) || c == '.'; });

    long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            ++i;
        for (; i < number.size() && is_digit(number[i]); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), limit);
        if (negative)
            exponent = -exponent;
    }
    return leading + exponent;
}

bool is_hex_number(std::string_view digits)
{
    return digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
}

/// The hexadecimal number after "0x", such as 1A or 1.8p3, as the C library reads it: beyond the range of a double,
/// zero when its binary exponent is negative, else infinite. False when no hexadecimal digit follows.
bool read_hex_number(std::string_view digits, double& number)
{
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, std::chars_format::hex);
    if (error == std::errc::invalid_argument)
        return false;
    if (error == std::errc::result_out_of_range) {
        // On a range error `end` still points behind the number, so the text after it cannot be
        // mistaken for its exponent. 1p-2000 becomes 0 and 1p2000 infinite.
        const std::string_view text = digits.substr(0, std::size_t(end - digits.data()));
        const auto power = text.find_first_of("pP");
        const bool tiny = power != std::string_view::npos && power + 1 < text.size() && text[power + 1] == '-';
        number = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return true;
}

} // namespace

std::string_view trim(std::string_view text)
{
    text = skip_spaces(text);
    const auto end = text.find_last_not_of(spaces);
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view without_byte_order_mark(std::string_view line)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return line.starts_with(mark) ? line.substr(mark.size()) : line;
}

// Looks at the first character alone, so a blank before the names makes the answer false.
bool is_header(std::string_view line)
{
    if (line.empty())
        return false;
    return is_letter(line.front()) || line.front() == '_';
}

// Splits at ";" and cuts each field at its "[", so "time;speed [km/h];time" gives "time", "speed"
// and an empty name. The empty name keeps later positions in line with the fields of a sample.
std::vector<QString> column_names(std::string_view header)
{
    std::vector<QString> names;
    QSet<QString> seen;
    for (;;) {
        const auto separator = header.find(';');
        std::string_view field = header.substr(0, separator);
        field = trim(field.substr(0, field.find('[')));
        QString name = QString::fromUtf8(field.data(), int(field.size()));
        if (seen.contains(name))
            name.clear();
        else if (!name.isEmpty())
            seen.insert(name);
        names.push_back(name);
        if (separator == std::string_view::npos)
            break;
        header.remove_prefix(separator + 1);
    }
    // The line end leaves no column behind the last separator.
    if (names.size() > 1 && names.back().isEmpty() && trim(header).empty())
        names.pop_back();
    return names;
}

// field: up to a ";" or a run of blanks; the blanks beside a ";" belong to it.
bool Fields::next(std::string_view& field)
{
    // Nothing is left after a closing ";", so "1;2;" has two fields.
    if (rest_.empty())
        return false;
    // In "1;;3" the scan stops at once on the second ";" and gives an empty field, which keeps 3
    // in the third column. A leading blank would also give an empty field, hence the trimmed line.
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != ';' && !is_space(rest_[end]))
        ++end;
    field = rest_.substr(0, end);
    rest_ = skip_spaces(rest_.substr(end));
    // Takes a single ";", so that a second one still marks an empty field.
    if (!rest_.empty() && rest_.front() == ';')
        rest_ = skip_spaces(rest_.substr(1));
    return true;
}

// Writes `value` only when it answers number, so the caller's old value survives the other
// answers.
FieldValue read_number(std::string_view field, double& value)
{
    std::string_view digits = field;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars accepts no "+".
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Keeps out words such as "inf" and "nan", which std::from_chars would accept. "--5" ends here
    // too, as its second sign is no digit.
    if (digits.empty() || !(is_digit(digits.front()) || digits.front() == '.'))
        return FieldValue::none;
    // std::from_chars does not know the prefix "0x"; in decimal it would read 0x1A as 0.
    if (is_hex_number(digits)) {
        double number = 0;
        if (!read_hex_number(digits.substr(2), number))
            return FieldValue::malformed;
        value = negative ? -number : number;
        return FieldValue::number;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double, as the C library reads it: infinite when too large, zero when too small.
        const auto length = std::size_t(end - digits.data());
        // 1e400 has exponent 400 and becomes infinite; 1e-400 becomes 0. The sign is enough, as a
        // number near 1 is never out of range.
        number = decimal_exponent(digits.substr(0, length)) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        return FieldValue::malformed;
    }
    value = negative ? -number : number;
    return FieldValue::number;
}

} // namespace simrec_data

bool SimRecLineReader::open(const QString& path)
{
    close();
    file_ = std::fopen(QFile::encodeName(path).constData(), "rb");
    // Drops what the buffer still holds of a file read before.
    position_ = filled_ = 0;
    return file_ != nullptr;
}

void SimRecLineReader::close()
{
    if (file_)
        std::fclose(file_);
    // Makes a second close harmless, such as the destructor's after an explicit one.
    file_ = nullptr;
}

// Collects the line in line_ piece by piece, as it may span several fills of the buffer. The view
// handed out points into line_, and the next call overwrites it.
bool SimRecLineReader::read_line(std::string_view& line)
{
    if (!file_)
        return false;
    line_.clear();
    for (;;) {
        if (position_ == filled_) {
            position_ = 0;
            filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
            if (filled_ == 0) {
                // A last line without a line end is still delivered. A read error discards the
                // part read so far.
                if (std::ferror(file_) || line_.empty())
                    return false;
                break;
            }
        }
        const char* start = buffer_.data() + position_;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', filled_ - position_));
        const std::size_t length = end ? std::size_t(end - start) : filled_ - position_;
        line_.append(start, length);
        position_ += length;
        if (end) {
            // Steps over the line feed, which is not part of the line.
            ++position_;
            break;
        }
    }
    std::string_view text = line_;
    // The file is opened in binary mode, so a CR before the line feed arrives here.
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    line = text;
    return true;
}
