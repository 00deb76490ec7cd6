// The three formats, each replacing line 2 by "new":
//
//   normal      ed script     unified
//   2c2         2c            @@ -1,2 +1,2 @@
//   < old       new            first
//   ---         .             -old
//   > new                     +new

#include "editor/text/diff_set.h"

#include "base/ascii.h"

#include <QLoggingCategory>

#include <algorithm>
#include <charconv>

namespace {

// The category starts at warnings, so the debug messages stay off until a logging rule enables
// them.
Q_LOGGING_CATEGORY(diff_log, "tva.diff", QtWarningMsg)

enum ParseResult {
    accepted = 0,
    unknown_action = -1,
    format_changed = -2,
    bad_append_start = -5,
    bad_delete_start = -6,
    bad_modify_start = -7,
    bad_second_modify_start = -8,
    no_command = -9,
};

constexpr int absent = -1;
/// Far beyond any text, and low enough for sums of line numbers.
constexpr int max_line_number = 500'000'000;

bool take(std::string_view& text, std::string_view prefix)
{
    const bool found = text.starts_with(prefix);
    if (found)
        text.remove_prefix(prefix.size());
    return found;
}

int take_number(std::string_view& text)
{
    if (!starts_with_digit(text))
        return absent;
    // from_chars() leaves number alone when the digits overflow an int but still moves past them,
    // so an overflow reads as absent.
    int number = absent;
    text.remove_prefix(std::from_chars(text.begin(), text.end(), number).ptr - text.begin());
    return number <= max_line_number ? number : absent;
}

int refuse_start(ParseResult result, const char* name, int line, const char* action)
{
    qCDebug(diff_log, "Error: Invalid start %s %d in %s", name, line, action);
    return result;
}

/// "\ No newline at end of file"
bool is_remark(std::string_view line)
{
    return line.starts_with('\\');
}

// Inside a hunk a removed line "-- x" also starts with "---", so this may only be asked once
// take_hunk_line() has refused the line.
bool is_file_header(std::string_view line)
{
    constexpr std::string_view starts[] = {"---", "+++", "diff ", "index ", "new file mode ", "deleted file mode "};
    return std::ranges::any_of(starts, [&](std::string_view start) { return line.starts_with(start); });
}

} // namespace

void DiffRecord::normalise()
{
    if (type == DIFF_MODIFY && lines.empty())
        type = DIFF_DELETE;
    else if (type == DIFF_MODIFY && delete_count == 0)
        type = DIFF_INSERT;
}

/// "first" or "first,second". The second number is the last line, but in a hunk header the number of lines.
struct TvaDiffSet::Range {
    int first = absent;
    int second = absent;

    // A missing second number is -1, which max() turns into a count of 1; "2,4" gives 3.
    int line_count() const { return std::max(second - first, 0) + 1; }
    // A hunk header may leave out a size of 1, while an explicit 0 means an empty range.
    int hunk_size() const { return second == absent ? 1 : second; }
};

TvaDiffSet::Range TvaDiffSet::take_range(std::string_view& text)
{
    Range range{take_number(text)};
    if (take(text, ","))
        range.second = take_number(text);
    return range;
}

int TvaDiffSet::parse_line(std::string_view line)
{
    // An open record is asked first, because a text line of an ed script may itself look like a
    // command, such as "2c".
    if (open_record_ && (is_sed() ? take_sed_text(line) : take_normal_text(line)))
        return accepted;
    return starts_with_digit(line) ? parse_command(line) : no_command;
}

bool TvaDiffSet::take_normal_text(std::string_view line)
{
    constexpr std::size_t marker_size = 2;
    // Lines of the left text are accepted but not kept, as delete_count covers them. In reverse
    // the right text is the program's first file, marked '<'. The min() copes with a line that is
    // only the marker.
    if (line.starts_with(reverse_ ? '<' : '>'))
        open_record_->lines.emplace_back(line.substr(std::min(marker_size, line.size())));
    return line.starts_with('<') || line.starts_with('>') || line.starts_with('-') || is_remark(line);
}

bool TvaDiffSet::take_sed_text(std::string_view line)
{
    // The record stays open after its ".", since the next lines may still amend it: "s/.//" cuts
    // the stored ".." to ".".
    std::vector<std::string>& lines = open_record_->lines;
    // A text line "." comes as "..", ".", "s/.//"; a bare "a" then continues the block.
    if (!record_complete_ && line == ".")
        record_complete_ = true;
    else if (!record_complete_)
        lines.emplace_back(line);
    else if (line == "s/.//" && !lines.empty())
        lines.back().erase(0, 1);
    else if (line == "a")
        record_complete_ = false;
    else
        return false;
    return true;
}

// command: range action [range]
int TvaDiffSet::parse_command(std::string_view line)
{
    const Range first = take_range(line);
    const char action = line.empty() ? '\0' : line.front();
    // A line with nothing behind its range gives '\0', which is not in the view, so a lone "5" is
    // refused here.
    if (std::string_view("acds").find(action) == std::string_view::npos) {
        qCDebug(diff_log, "Error: Action '%c' (=%d) unknown", action, action);
        return unknown_action;
    }
    line.remove_prefix(1);
    // This command has text behind its action, which the format test below would take for the
    // normal format.
    if (is_sed() && action == 's') {
        qCDebug(diff_log, "Info: Special case SED command 's' occured...");
        return accepted;
    }

    // The normal format names a second range behind the action, as in "2c2"; an ed script does
    // not. The first command settles the format for the later ones.
    const Format format = line.empty() ? Format::sed : Format::normal;
    if (format_ == Format::unknown) {
        format_ = format;
        qCDebug(diff_log, "Type: %s", is_sed() ? "SED" : "Normal");
    } else if (format != format_) {
        qCDebug(diff_log, "Error: DiffType changed");
        return format_changed;
    }
    // Comes after the checks, so an unknown action or a changed format leaves the open record as
    // it is.
    close_record();
    return is_sed() ? open_sed_record(action, first) : open_normal_record(action, first, take_range(line));
}

int TvaDiffSet::open_sed_record(char action, Range range)
{
    if (action == 'a') {
        if (range.first < 0)
            return refuse_start(bad_append_start, "line", range.first, "append");
        open_record_ = {DIFF_INSERT, range.first};
    } else if (action == 'c') {
        if (range.first < 1)
            return refuse_start(bad_modify_start, "line", range.first, "modify");
        open_record_ = {DIFF_MODIFY, range.first, range.line_count()};
    } else if (action == 'd') {
        if (range.first < 1)
            return refuse_start(bad_delete_start, "line", range.first, "delete");
        // A deletion has no text block, so it goes straight to the records; as an open record it
        // would swallow the lines that follow.
        records_.push_back({DIFF_DELETE, range.first, range.line_count()});
    }
    return accepted;
}

int TvaDiffSet::open_normal_record(char action, Range first, Range second)
{
    if (action == 'a' && second.first < 1)
        return refuse_start(bad_append_start, "line", second.first, "append");
    if (action == 'c' && first.first < 1)
        return refuse_start(bad_modify_start, "line1", first.first, "modify");
    if (action == 'c' && second.first < 1)
        return refuse_start(bad_second_modify_start, "line2", second.first, "modify");
    if (action == 'd' && first.first < 1)
        return refuse_start(bad_delete_start, "line", first.first, "delete");

    const Range left = reverse_ ? second : first;
    if (action == 'c')
        open_record_ = {DIFF_MODIFY, left.first, left.line_count()};
    else if (action == (reverse_ ? 'a' : 'd'))
        open_record_ = {DIFF_DELETE, left.first, left.line_count()};
    else if (action != 's')
        open_record_ = {DIFF_INSERT, std::max(left.first, 0)};
    return accepted;
}

void TvaDiffSet::close_record()
{
    if (open_record_)
        records_.push_back(std::move(*open_record_));
    open_record_.reset();
    record_complete_ = false;
}

int TvaDiffSet::finish()
{
    // The unfinished record stays open and is not added to the records.
    if (open_record_ && is_sed() && !record_complete_)
        return -1;
    close_record();
    return 0;
}

void TvaDiffSet::dump() const
{
    // In the order of DiffType, whose first value is subtracted for the index.
    constexpr const char* names[] = {"Delete", "Insert", "Modify"};
    for (const DiffRecord& record : records_) {
        qCDebug(diff_log, "%s (start=%d, ins=%d, del=%d", names[record.type - DIFF_DELETE], record.start,
                record.insert_count(), record.delete_count);
        for (const std::string& line : record.lines)
            qCDebug(diff_log, "  [%s]", line.c_str());
    }
}

int UnifiedDiffSet::parse_line(std::string_view line)
{
    // A remark may stand between the removed and the added lines, so it must not end the change.
    // The hunk counters decide before the header tests do.
    if (is_remark(line) || take_hunk_line(line))
        return accepted;
    end_change();
    if (take(line, "@@ -"))
        return parse_hunk_header(line);
    return is_file_header(line) ? accepted : no_command;
}

// hunk header: "@@ -" range " +" range " @@"
int UnifiedDiffSet::parse_hunk_header(std::string_view line)
{
    Range left = take_range(line);
    Range right = take(line, " +") ? take_range(line) : Range();
    if (left.first == absent || right.first == absent)
        return no_command;
    if (is_reverse())
        std::swap(left, right);
    left_remaining_ = left.hunk_size();
    right_remaining_ = right.hunk_size();
    // An empty range names the line before it.
    line_number_ = left_remaining_ == 0 ? left.first + 1 : left.first;
    return accepted;
}

bool UnifiedDiffSet::take_hunk_line(std::string_view line)
{
    // An empty line counts as an empty context line without its leading blank.
    const bool context = line.empty() || line.front() == ' ';
    const bool on_left = context || line.front() == (is_reverse() ? '+' : '-');
    const bool on_right = context || line.front() == (is_reverse() ? '-' : '+');
    // A context line needs room on both sides. Once both counts are 0, any line is refused and the
    // hunk is over.
    if ((!on_left && !on_right) || (on_left && left_remaining_ == 0) || (on_right && right_remaining_ == 0))
        return false;

    if (context) {
        end_change();
    } else {
        if (!open_record_)
            open_record_ = {DIFF_MODIFY, line_number_};
        if (on_left)
            ++open_record_->delete_count;
        else
            open_record_->lines.emplace_back(line.substr(1));
    }
    if (on_left) {
        ++line_number_;
        --left_remaining_;
    }
    if (on_right)
        --right_remaining_;
    return true;
}

void UnifiedDiffSet::end_change()
{
    if (!open_record_)
        return;
    if (open_record_->delete_count == 0)
        --open_record_->start;
    open_record_->normalise();
    close_record();
}

int UnifiedDiffSet::finish()
{
    // A change at the very end has no later line that would close it.
    end_change();
    return 0;
}
