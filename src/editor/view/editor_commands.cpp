/*
 * Runs command strings: run cuts them into names, run_command looks each name up in command_table,
 * and perform surrounds its action with the steps that the entry's traits ask for. Strings of
 * fewer than two characters go to type instead, which does its own bookkeeping. A selection begun
 * with shift lives in the buffer from one call to the next, so run_command first decides whether
 * to begin, continue or end one. The result tells whether the key has been used up, which is not
 * the same as whether something was done.
 */
#include "editor/view/editor_commands.h"

#include "base/text_tokens.h"
#include "editor/view/command_actions.h"
#include "editor/view/editor_clipboard.h"
#include "editor/view/editor_io.h"

#include <algorithm>

namespace {

/// What happens around a command's own action.
enum Trait : unsigned {
    plain = 0,
    /// Refused while the text may not be changed.
    edits = 1 << 0,
    // undo and redo alone have this. Any other name, even an unknown one, drops the steps that
    // could be redone.
    keeps_redo = 1 << 1,
    ends_selection = 1 << 2,
    clears_match = 1 << 3,
    /// First removes the block, unless the selection is persistent.
    unmarks = 1 << 4,
    /// Afterwards extends a selection in progress to the cursor, or else unmarks.
    moves = 1 << 5,
    centres = 1 << 6,
    /// Also exists with the prefix "sft-", which selects.
    shiftable = 1 << 7,
    // The command runs but reports its key as unused, so the parent can act on it too.
    passes_key_on = 1 << 8,
    // Lets the parent have the key only if the text may not be changed; other refused commands use
    // their key up.
    passes_key_on_if_refused = 1 << 9,

    settles = ends_selection | clears_match,
    jumps = ends_selection | unmarks,
    changes = edits | settles,
};

using Target = const CommandTarget&;

struct Command {
    std::string_view name;
    unsigned traits;
    void (*action)(Target);

    // True if any of the given bits is set, so it is meant for single traits. changes is 1 | 4 | 8
    // = 13: 13 & 1 finds edits, while 13 & 32 finds no moves.
    bool has(Trait trait) const { return traits & trait; }
};

// The names stand without parentheses, and the first match counts. An entry whose action alters
// the text needs edits, since run_command checks for read-only text through that trait alone. The
// actions capture nothing, which lets them be plain function pointers in a constant table; what
// they work on comes in through the target.
constexpr Command command_table[] = {
    {"undo", edits | keeps_redo, [](Target t) { t.text.undo(); }},
    {"redo", edits | keeps_redo, [](Target t) { t.text.redo(); }},

    {"cursor-up", moves | shiftable, [](Target t) { t.text.move_cursor(Direction::up, 1); }},
    {"cursor-down", moves | shiftable, [](Target t) { t.text.move_cursor(Direction::down, 1); }},
    {"cursor-left", moves | shiftable, [](Target t) { t.text.move_cursor(Direction::left, 1); }},
    {"cursor-right", moves | shiftable, [](Target t) { t.text.move_cursor(Direction::right, 1); }},
    {"cursor-beg-line", moves | shiftable, [](Target t) { t.go_to_line_start(); }},
    {"cursor-end-line", moves | shiftable, [](Target t) { t.go_to_line_end(); }},
    {"page-up", moves, [](Target t) { t.text.scroll_window(Direction::up, t.editor.rows(), true); }},
    {"page-down", moves, [](Target t) { t.text.scroll_window(Direction::down, t.editor.rows(), true); }},
    {"page-up-half", moves, [](Target t) { t.scroll_half_page(Direction::up); }},
    {"page-down-half", moves, [](Target t) { t.scroll_half_page(Direction::down); }},
    {"tab", moves, [](Target t) { t.go_to_next_tab_stop(); }},
    {"tab-back", moves, [](Target t) { t.go_to_previous_tab_stop(); }},

    {"move-win-left", jumps, [](Target t) { t.text.scroll_window(Direction::left, t.editor.columns() / 2, true); }},
    {"move-win-right", jumps, [](Target t) { t.text.scroll_window(Direction::right, t.editor.columns() / 2, true); }},
    {"cursor-beg-text", jumps, [](Target t) { t.text.cursor_line(1); }},
    {"cursor-end-text", jumps, [](Target t) { t.text.cursor_line(t.text.line_count()); }},
    {"cursor-bot-eot", jumps,
     [](Target t) { t.text.cursor_line(t.text.cursor_line() == 1 ? t.text.line_count() : 1); }},
    {"cursor-beg-block", jumps, [](Target t) { t.go_to_block_start(); }},
    {"cursor-end-block", jumps, [](Target t) { t.go_to_block_end(); }},
    {"search-cursor-text", jumps | clears_match, [](Target t) { t.text.search_cursor_text(); }},
    {"search-down", jumps | centres, [](Target t) { t.text.search(SEARCH_AGAIN); }},
    {"search-up", jumps | centres, [](Target t) { t.text.search(SEARCH_AGAIN | SEARCH_BACKWARDS); }},
    {"bookmark-toggle", jumps | centres, [](Target t) { t.text.toggle_bookmark(); }},
    {"bookmark-next", jumps | centres, [](Target t) { t.text.next_bookmark(); }},
    {"bookmark-prev", jumps | centres, [](Target t) { t.text.previous_bookmark(); }},
    {"diffmark-next", jumps | centres, [](Target t) { t.text.next_diff_anchor(); }},
    {"diffmark-prev", jumps | centres, [](Target t) { t.text.previous_diff_anchor(); }},

    {"cursor-extend", passes_key_on, [](Target t) { t.editor.set_cursor_length(t.editor.cursor_length() + 1); }},
    {"cursor-shrink", passes_key_on, [](Target t) { t.editor.set_cursor_length(t.editor.cursor_length() - 1); }},
    {"cursor-full-length", passes_key_on, [](Target t) { t.toggle_full_length(); }},
    {"cursor-toggle-extended-mode", passes_key_on, [](Target t) { t.toggle_extended_mode(); }},
    {"toggle-insert-mode", plain, [](Target t) { t.text.insert_mode(InsertModeOp::toggle); }},

    {"delete-left", changes | unmarks | passes_key_on_if_refused, [](Target t) { t.delete_left(); }},
    {"delete-left-with-join", changes | unmarks, [](Target t) { t.delete_left_with_join(); }},
    {"delete", changes, [](Target t) { t.delete_character(); }},
    {"delete-eol", changes | unmarks, [](Target t) { t.text.delete_at_cursor(int(t.text.cursor_line_text().size())); }},
    {"delete-line", changes | unmarks, [](Target t) { t.text.delete_lines(1); }},
    {"new-line", changes, [](Target t) { t.new_line(false); }},
    {"new-line-with-split", changes | unmarks, [](Target t) { t.new_line(true); }},
    {"new-line-no-ins", jumps | clears_match, [](Target t) { t.go_to_next_line(); }},
    {"line-split", changes | unmarks, [](Target t) { t.text.split_line(); }},
    {"line-join", changes | unmarks, [](Target t) { t.text.join_line(true); }},
    {"line-dup", changes | unmarks, [](Target t) { t.duplicate_line(); }},
    {"remove-tabs", edits | clears_match, [](Target t) { t.text.convert_tabs_in_text(true); }},
    {"insert-tabs", edits | clears_match, [](Target t) { t.text.convert_tabs_in_text(false); }},

    {"select-word", settles, [](Target t) { t.text.select_word(); }},
    {"block-mark", settles, [](Target t) { t.text.mark_column_block(); }},
    {"block-mark-line", settles, [](Target t) { t.text.mark_line_block(); }},
    {"block-mark-mode", plain, [](Target t) { t.toggle_mark_mode(); }},
    {"block-mark-down", plain, [](Target t) { t.change_block_height(1); }},
    {"block-mark-up", plain, [](Target t) { t.change_block_height(-1); }},
    {"block-unmark", ends_selection, [](Target t) { t.text.unmark_block(); }},
    {"block-unmark-global", settles, [](Target t) { t.text.unmark_block(); }},

    {"block-delete", changes, [](Target t) { t.text.delete_block(); }},
    {"block-copy", changes, [](Target t) { t.text.copy_block(); }},
    {"block-move", changes, [](Target t) { t.text.move_block(); }},
    {"block-lower", changes, [](Target t) { t.text.convert_case(false); }},
    {"block-upper", changes, [](Target t) { t.text.convert_case(true); }},
    {"block-shift-left", changes, [](Target t) { t.text.shift_block(-1); }},
    {"block-shift-right", changes, [](Target t) { t.text.shift_block(1); }},
    {"block-calc", settles, [](Target) {}},
    {"block-sum", changes, [](Target t) { t.text.block_sum(false); }},
    {"block-sum-de", changes, [](Target t) { t.text.block_sum(true); }},
    {"curve-fitting-linear", changes, [](Target t) { t.text.fit_curve(CurveKind::linear); }},
    {"curve-fitting-exponential", changes, [](Target t) { t.text.fit_curve(CurveKind::exponential); }},
    {"curve-fitting-reciprocal", changes, [](Target t) { t.text.fit_curve(CurveKind::reciprocal); }},
    {"curve-fitting-quadratic", changes, [](Target t) { t.text.fit_curve(CurveKind::quadratic); }},

    {"copy-to-clipboard", plain, [](Target t) { copy_block_to_clipboard(t.text); }},
    {"paste-from-clipboard", edits | clears_match, [](Target t) { t.paste(); }},
    {"save", ends_selection, [](Target t) { t.editor.save_text(); }},
    {"text-next", passes_key_on, [](Target t) { emit t.editor.goto_next_text(); }},
    {"text-prev", passes_key_on, [](Target t) { emit t.editor.goto_prev_text(); }},
};

constexpr std::string_view shift_prefix = "sft-";

const Command* find_command(std::string_view name)
{
    const auto* found = std::ranges::find(command_table, name, &Command::name);
    return found == std::end(command_table) ? nullptr : found;
}

// "sft-cursor-up" yields the entry of "cursor-up". "sft-page-up" yields null, because page-up is
// not shiftable, and run_command then looks for the full name, finds none and leaves the key
// unhandled.
const Command* find_shifted_command(std::string_view name)
{
    const Command* command = name.starts_with(shift_prefix) ? find_command(name.substr(shift_prefix.size())) : nullptr;
    return command && command->has(shiftable) ? command : nullptr;
}

/// Nothing when no complete command is left.
std::optional<std::string_view> take_name(std::string_view& commands)
{
    // In "copy-to-clipboard() block-delete()" the first brackets are at 17 and 18. The name is the
    // first 17 characters, 19 are removed, and the space before block-delete is trimmed in the
    // next round. Without an opening bracket the second search starts at npos and finds nothing,
    // which ends the run.
    const auto opening = commands.find('(');
    const auto closing = commands.find(')', opening);
    if (closing == commands.npos)
        return std::nullopt;
    const std::string_view name = trim_whitespace(commands.substr(0, opening));
    commands.remove_prefix(closing + 1);
    return name;
}

// The old selection, match and block are dealt with before the action moves the cursor or changes
// the text; extending and centring need the new cursor position and come after it.
void perform(const Command& command, Target target)
{
    TvaTextBuffer& text = target.text;
    const bool persistent = target.editor.persistent_selection();
    if (command.has(ends_selection))
        text.end_selection();
    if (command.has(clears_match))
        text.clear_search_match();
    if (command.has(unmarks) && !persistent)
        text.unmark_block();

    // text-next and text-prev emit signals whose listeners may close the text. They have neither
    // moves nor centres, so nothing below touches the buffer after them; a new command of this
    // kind must keep to that.
    command.action(target);

    // A selection in progress grows to the new cursor position, whether or not selections are
    // persistent; without one, a move removes a block that is not persistent.
    if (command.has(moves) && text.selection_in_progress())
        text.extend_block();
    else if (command.has(moves) && !persistent)
        text.unmark_block();
    if (command.has(centres))
        target.centre();
}

} // namespace

bool EditorCommands::run(std::string_view commands)
{
    // One character is typed; an empty binding types nothing but moves on like a typed character.
    if (commands.size() < 2)
        return type(commands);
    // One handled command is enough: "cursor-extend() save()" gives false, then true, and the key
    // counts as used.
    bool handled = false;
    // Whoever listens to a command's signal may close the text.
    for (auto name = take_name(commands); name && editor_.buffer(); name = take_name(commands))
        handled |= run_command(*name);
    return handled;
}

bool EditorCommands::run_command(std::string_view name)
{
    TvaTextBuffer& text = *editor_.buffer();
    const Command* shifted = find_shifted_command(name);
    const Command* command = shifted ? shifted : find_command(name);
    if (!command || !command->has(keeps_redo))
        text.forget_redo();
    // The selection has to begin before the action moves the cursor, so that its anchor is where
    // the cursor was. Further shifted commands find it in progress and leave the anchor alone. A
    // command without the prefix ends it, but not a selection that was begun in another way.
    if (shifted && !text.selection_in_progress()) {
        text.clear_search_match();
        text.begin_selection(editor_.stream_selection(), true);
    } else if (!shifted && text.shift_selection()) {
        text.end_selection();
    }

    if (!command)
        return false;
    if (command->has(edits) && editor_.is_read_only())
        return !command->has(passes_key_on_if_refused);
    perform(*command, {editor_, text, saved_cursor_length_});
    return !command->has(passes_key_on);
}

// Has no table entry, so it takes the steps of run_command and perform itself: the read-only test,
// forgetting redo and clearing the match. In a read-only text the key goes on to the parent,
// unlike that of a refused new-line.
bool EditorCommands::type(std::string_view character)
{
    if (editor_.is_read_only())
        return false;
    TvaTextBuffer& text = *editor_.buffer();
    const CommandTarget target{editor_, text, saved_cursor_length_};
    text.forget_redo();
    text.clear_search_match();
    // Its anchor would otherwise outlive the text that it was set in.
    if (text.shift_selection())
        text.end_selection();
    target.delete_selected_stream();

    // Joins the insertion and the cursor step into one group; the deletion above is not part of
    // it. An empty character inserts nothing, yet the cursor still moves one column to the right.
    const UndoGroup group(text);
    target.insert_text_using_cursor_length(character);
    text.move_cursor(Direction::right, 1);
    return true;
}
