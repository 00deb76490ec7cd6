/*
 * Reads tokens off the front of a text and reports errors with the line they occur on. `rest_` is
 * what is still unread, and shrinks as tokens, blanks and comments are passed, while `line_`
 * counts the line ends that went by. Blanks after a token are skipped along with it, so the next
 * call starts right at a token. Numbers and strings each have a quick path for the common form and
 * a general one for the rest. Failures are thrown as `Error`.
 */
#include "netdb/text_scanner.h"

#include "base/ascii.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The sign is split off by hand because `std::from_chars` accepts no plus sign, and no sign at all
// before an unsigned number.
size_t sign_length(std::string_view text)
{
    return text.starts_with('-') || text.starts_with('+') ? 1 : 0;
}

bool is_hexadecimal(std::string_view digits)
{
    return digits.starts_with("0x") || digits.starts_with("0X");
}

/// Where a number may go on after its decimal digits, as a fraction, an exponent or after "0x".
bool continues_number(char c)
{
    return c == '.' || c == 'e' || c == 'E' || c == 'x' || c == 'X';
}

/// Most numbers are a few decimal digits. Their value and length, or a length of 0 where there are more digits than
/// `max_digits` or where the number goes on as something else.
std::pair<uint64_t, size_t> short_decimal(std::string_view digits, size_t max_digits)
{
    // With `max_digits` 3, "250 " gives 250 and length 3, while "2500", "2.5" and "0x10" give
    // length 0 and are left to the general path. So does text without a digit.
    uint64_t value = 0;
    size_t length = 0;
    for (; length < digits.size() && is_digit(digits[length]); ++length) {
        if (length == max_digits)
            return {0, 0};
        value = value * 10 + uint64_t(digits[length] - '0');
    }
    if (length < digits.size() && continues_number(digits[length]))
        return {0, 0};
    return {value, length};
}

/// Where the first quote or line end from `start` on lies in `text`, or `npos`.
size_t find_quote_or_line_end(std::string_view text, size_t start)
{
    size_t place = start;
#ifdef __SSE2__
    constexpr size_t block_size = 16;
    // The first test keeps the subtraction from wrapping around when `start` lies beyond the end.
    for (; place <= text.size() && text.size() - place >= block_size; place += block_size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + place));
        const __m128i found =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        // Bit n of the mask stands for byte n of the block, so the lowest set bit is the first
        // hit: a mask of binary 1000 means `place + 3`.
        if (const int mask = _mm_movemask_epi8(found); mask != 0)
            return place + size_t(std::countr_zero(unsigned(mask)));
    }
#endif
    // Handles the last bytes, where a whole block would reach past the end of the text.
    for (; place < text.size(); ++place) {
        if (text[place] == '"' || text[place] == '\n')
            return place;
    }
    return std::string_view::npos;
}

} // namespace

void TextScanner::skip_space_and_comments()
{
    while (!at_end()) {
        if (is_space(rest_.front())) {
            // A run of blanks and line ends at once
            std::size_t length = 0;
            int lines = 0;
            for (; length < rest_.size() && is_space(rest_[length]); ++length)
                lines += rest_[length] == '\n';
            line_ += lines;
            rest_.remove_prefix(length);
        } else if (rest_.starts_with("//")) {
            // Stops before the line end, which the next round counts as a blank. In a last line
            // without one, `find` gives `npos` and `advance` passes all that is left.
            advance(rest_.find('\n'));
        } else if (rest_.starts_with("/*")) {
            const size_t end = rest_.find("*/", 2);
            if (end == std::string_view::npos)
                throw Error{line_, tr("Comment is not closed")};
            advance(end + 2);
        } else {
            break;
        }
    }
}

TextScanner::TextScanner(std::string_view text) : rest_(text)
{
    skip_space();
}

void TextScanner::advance(size_t count)
{
    // `substr` cuts `count` down to what is left, so a count of `npos` is fine here and the prefix
    // removed is never too long.
    const std::string_view passed = rest_.substr(0, count);
    // Few strings run over a line end: finding one is quicker than counting.
    for (size_t end = passed.find('\n'); end != std::string_view::npos; end = passed.find('\n', end + 1))
        ++line_;
    rest_.remove_prefix(passed.size());
}

void TextScanner::take_lines(size_t count)
{
    advance(count);
    // Set before the blanks are skipped, so it is the line on which the token ended and not that
    // of the next one.
    token_line_ = line_;
    skip_space();
}

void TextScanner::fail_expecting_mark(char mark) const
{
    fail_expecting(QStringLiteral("'%1'").arg(mark));
}

void TextScanner::fail_expecting_name() const
{
    fail_expecting(tr("Name"));
}

void TextScanner::expect_word(std::string_view word)
{
    if (!accept_word(word))
        fail_expecting(QStringLiteral("'%1'").arg(from_utf8(word)));
}

std::string TextScanner::expect_name()
{
    return std::string(expect_name_view());
}

std::string TextScanner::expect_string()
{
    std::string unescaped;
    const std::string_view text = expect_string(unescaped);
    // The view points into `unescaped` only if a quote or backslash had to be resolved; otherwise
    // it is a piece of the scanned text and has to be copied.
    if (text.data() == unescaped.data())
        return unescaped;
    return std::string(text);
}

// The result refers either to the scanned text or to `text`, so it is valid only as long as both
// are left alone. `text` is cleared in either case.
std::string_view TextScanner::expect_string(std::string& text)
{
    if (!at('"'))
        fail_expecting(tr("String"));
    text.clear();
    // Most strings have no escaped quote and are a piece of the text as they stand. Most of them lie on one line too,
    // and are found in one pass.
    if (const size_t end = find_quote_or_line_end(rest_, 1);
        end != std::string_view::npos && rest_[end] == '"' && rest_[end - 1] != '\\') {
        const std::string_view plain = rest_.substr(1, end - 1);
        take(end + 1);
        return plain;
    }
    // Reached when a line end or an escaped quote came first. `take_lines` then counts the line
    // ends within the string.
    if (const size_t quote = rest_.find('"', 1); quote != std::string_view::npos && rest_[quote - 1] != '\\') {
        const std::string_view plain = rest_.substr(1, quote - 1);
        take_lines(quote + 1);
        return plain;
    }
    for (size_t start = 1;;) {
        const size_t quote = rest_.find('"', start);
        if (quote == std::string_view::npos)
            throw Error{line_, tr("String is not closed")};
        // Each pair of backslashes before a quote stands for one, and an odd one left over escapes
        // the quote. One is dropped and the quote kept; of two, one stays and the string ends; of
        // three, one stays, followed by a quote.
        const size_t backslashes = quote - 1 - rest_.find_last_not_of('\\', quote - 1);
        text += rest_.substr(start, quote - start - (backslashes + 1) / 2);
        start = quote + 1;
        if (backslashes % 2 == 0) {
            take_lines(start);
            return std::string_view(text);
        }
        text += '"';
    }
}

double TextScanner::expect_any_real()
{
    if (!at_number())
        fail_expecting(tr("Number"));
    const size_t sign = sign_length(rest_);
    const std::string_view digits = rest_.substr(sign);
    if (const auto [integer, length] = short_decimal(digits, max_exact_real_digits); length != 0) {
        // The sign is looked up before `take` moves on. It is applied to the double, so that "-0"
        // stays a negative zero.
        const bool negative = at('-');
        take(sign + length);
        return negative ? -double(integer) : double(integer);
    }
    if (is_hexadecimal(digits))
        return double(expect_integer());

    double value = 0;
    const auto [end, status] = std::from_chars(digits.begin(), digits.end(), value);
    if (status == std::errc::result_out_of_range) {
        // Limits are often written as the largest double, rounded up.
        const bool is_tiny = std::find(digits.begin(), end, '-') != end;
        // `from_chars` leaves the value alone when it is out of range. The sign is no longer part
        // of `digits`, so a minus found there belongs to the exponent: 1e-999 becomes 0 and 1e999
        // the largest double.
        value = is_tiny ? 0 : std::numeric_limits<double>::max();
    }
    if (at('-'))
        value = -value;
    take(size_t(end - rest_.begin()));
    return value;
}

int64_t TextScanner::expect_any_integer()
{
    if (!at_number())
        fail_expecting(tr("Number"));
    const size_t sign = sign_length(rest_);
    const std::string_view digits = rest_.substr(sign);
    if (const auto [magnitude, length] = short_decimal(digits, max_integer_digits); length != 0) {
        const bool negative = at('-');
        take(sign + length);
        // Negating as unsigned is defined for every magnitude, even that of the smallest 64-bit
        // integer, 2^63.
        return int64_t(negative ? 0 - magnitude : magnitude);
    }
    const bool hexadecimal = is_hexadecimal(digits);
    uint64_t magnitude = 0;
    const auto [end, status] =
        std::from_chars(digits.begin() + (hexadecimal ? 2 : 0), digits.end(), magnitude, hexadecimal ? 16 : 10);

    if (!hexadecimal && end != digits.end() && (*end == '.' || *end == 'e' || *end == 'E')) {
        // Nothing has been taken yet, so the number is read again from its sign on. The fraction
        // is cut off toward zero: 2.9 gives 2 and "1e3" gives 1000. The limit check comes before
        // the conversion, which is undefined for a double that does not fit.
        const double value = expect_real();
        if (std::abs(value) >= 0x1p63)
            fail(tr("Number is too large"));
        return int64_t(value);
    }
    if (status != std::errc())
        fail_expecting(tr("Number of up to 64 bits"));
    const bool negative = at('-');
    take(size_t(end - rest_.begin()));
    return int64_t(negative ? 0 - magnitude : magnitude);
}

uint32_t TextScanner::expect_any_unsigned(uint32_t maximum)
{
    // A number beyond 2^63 keeps its bit pattern, so it reads as negative: say it as written.
    const bool written_negative = at('-');
    const int64_t value = expect_integer();
    if (value < 0 || value > maximum) {
        // 0xFFFFFFFFFFFFFFFF arrives as -1 without a written minus, and is reported as
        // 18446744073709551615.
        const QString found = written_negative ? QString::number(value) : QString::number(uint64_t(value));
        fail(tr("Number from 0 to %1 expected, found %2").arg(maximum).arg(found));
    }
    return uint32_t(value);
}

void TextScanner::skip_token()
{
    if (at('"'))
        expect_string();
    else
        take(std::max<size_t>(peek_word().size(), 1));
}

void TextScanner::fail_expecting(const QString& what) const
{
    constexpr size_t max_shown_length = 40;
    if (at_end())
        throw Error{std::max(token_line_, 1), tr("%1 expected at the end of the file").arg(what)};
    // Shows the word that is in the way, or a single character if there is none, and at most 40
    // bytes of a long one.
    const size_t length = std::clamp<size_t>(peek_word().size(), 1, max_shown_length);
    throw Error{line_, tr("%1 expected before '%2'").arg(what, from_utf8(rest_.substr(0, length)))};
}
