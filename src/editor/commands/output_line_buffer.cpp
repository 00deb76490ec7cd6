/*
 * Collects output in pending_ and cuts lines off its front as line_length finds them complete. The
 * flag wrapped_ carries over from one piece to the next, so that a continuation is indented even
 * when it arrives in a later call. A final flush empties the buffer for the next command.
 */
#include "editor/commands/output_line_buffer.h"

namespace {
constexpr int continuation_indent = 4;
/// Where a line that offers no blank is wrapped all the same.
constexpr int longest_wrapped_line = 1024;
} // namespace

QByteArrayList OutputLineBuffer::put(const QByteArray& data, int width)
{
    pending_ += data;
    QByteArrayList lines;
    int start = 0;
    while (const int length = line_length(start, width)) {
        lines.append(finish_line(pending_.mid(start, length)));
        start += length;
    }
    pending_.remove(0, start);
    return lines;
}

QByteArrayList OutputLineBuffer::flush()
{
    if (pending_.isEmpty())
        return {};
    // The added line end makes finish_line clear wrapped_, so the next command's output does not
    // start indented.
    return {finish_line(std::exchange(pending_, {}) + '\n')};
}

/// The length of the line at `start`, with its line end or last blank; 0 while it is incomplete.
int OutputLineBuffer::line_length(int start, int width) const
{
    const std::string_view text(pending_.constData() + start, pending_.size() - start);
    if (width == no_wrapping) {
        const auto end = text.find('\n');
        return end == text.npos ? 0 : int(end) + 1;
    }

    // The indent counts towards the width, though it is not yet part of the pending text.
    const int indent = wrapped_ ? continuation_indent : 0;
    for (int length = 1; length <= int(text.size()); ++length) {
        const char last = text[length - 1];
        if (last == '\n')
            return length;
        // A break needs a further character on the same line. Until one arrives the decision
        // waits, which avoids an empty continuation.
        const bool goes_on = length < int(text.size()) && text[length] != '\n';
        // With width 10, "hello wonderful day" breaks after the 16th character, the first blank
        // beyond the width, and "day" follows indented by four.
        const bool at_blank = indent + length > width && (last == ' ' || last == '\t');
        if (goes_on && (at_blank || length >= longest_wrapped_line))
            return length;
    }
    return 0;
}

QByteArray OutputLineBuffer::finish_line(QByteArray text)
{
    if (wrapped_)
        text.prepend(continuation_indent, ' ');
    // Only a wrapped piece comes without a line end, so this decides whether the next one is
    // indented.
    wrapped_ = !text.endsWith('\n');
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}
