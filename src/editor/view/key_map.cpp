/*
 * Holds the key tables of the maps "Classic" and "Windows" and looks them up in both directions,
 * from a key to its command string and from a command to a key. Each map is one list made of
 * hidden, common and own bindings in this order, and both lookups search it from the back. A key
 * therefore runs its last binding, while an earlier one still serves to find a key for its
 * command. Keys must pass through `key_code` before they are compared, because the tables hold
 * only the evened-out form.
 */
#include "editor/view/key_map.h"

#include "editor/view/editor_settings.h"

#include <algorithm>
#include <span>

namespace {

using Binding = TvaKeyMap::Binding;

// Plain integers, so that they combine with a letter or a `Qt::Key`. A letter's key code is its
// upper-case character, so the tables need 'S' and not 's'.
constexpr int shift = Qt::ShiftModifier;
constexpr int ctrl = Qt::ControlModifier;
constexpr int alt = Qt::AltModifier;

// Binds a key to do nothing. `command_for_key` then answers an empty command, which differs from
// the missing value for a key that isn't in the map.
constexpr std::string_view nothing;
constexpr std::string_view cut = "copy-to-clipboard() block-delete()";

/// Hidden by the common bindings; they only give menu entries their keys.
constexpr Binding classic_hidden[] = {
    {ctrl | 'S', "shortcut-save()"},
    {ctrl | 'O', "shortcut-open()"},
    {ctrl | 'N', "shortcut-new-text()"},
    {ctrl | 'X', "shortcut-quit()"},
    {ctrl | 'X', "shortcut-paste-from-clipboard()"},
    {ctrl | 'P', "shortcut-print()"},
    {ctrl | 'V', "shortcut-copy-to-clipboard() block-delete()"},
    {ctrl | 'C', "shortcut-copy-to-clipboard()"},
    {Qt::Key_F9, "shortcut-text-prev()"},
    {Qt::Key_F10, "shortcut-text-next()"},
    {ctrl | 'F', "shortcut-search()"},
    {ctrl | 'H', "shortcut-replace()"},
    {ctrl | 'L', "delete-eol()"},
};

// Ctrl+F does nothing in this map because `windows_own` hides it, yet
// `key_for_command("search-down()")` still finds Ctrl+F here. For "delete-eol()" the later
// Ctrl+Delete in `common` is found instead of Ctrl+L.
constexpr Binding windows_hidden[] = {
    {ctrl | 'F', "search-down()"},
    {ctrl | 'L', "delete-eol()"},
};

// The order matters where several keys share a command, since `key_for_command` answers the last:
// "line-join()" gives Alt+Delete, not Alt+J or Alt+Backspace, and "save()" gives F2, not Ctrl+S. A
// further key for a command goes before the present ones if the answer is to stay the same.
constexpr Binding common[] = {
    {ctrl | 'S', "save()"},
    {ctrl | 'O', "block-fill()"},
    {ctrl | 'N', nothing},
    {ctrl | 'X', cut},
    {ctrl | 'P', "search-up()"},
    {ctrl | 'V', "paste-from-clipboard()"},
    {ctrl | 'C', "copy-to-clipboard()"},
    {Qt::Key_F9, "text-prev()"},
    {Qt::Key_F10, "text-next()"},
    {ctrl | 'H', "insert-tabs()"},
    {alt | 'B', "block-mark()"},
    {alt | 'C', "block-copy()"},
    {alt | 'D', "block-delete()"},
    {alt | 'E', "load-text-at-cursor()"},
    {alt | 'G', nothing},
    {alt | 'I', nothing},
    {alt | 'J', "line-join()"},
    {alt | 'K', nothing},
    {alt | 'L', "block-mark-line()"},
    {alt | 'M', "block-move()"},
    {alt | 'N', nothing},
    {alt | 'O', "block-fill()"},
    {alt | 'P', nothing},
    {alt | 'Q', nothing},
    {alt | 'R', "macro-record()"},
    {alt | 'S', "line-split()"},
    {alt | 'T', "macro-play()"},
    {alt | 'U', "block-unmark()"},
    {alt | 'V', "block-mark-mode()"},
    {alt | 'W', "search-cursor-text()"},
    {alt | 'X', "block-shift-right()"},
    {alt | 'Y', "block-shift-left()"},
    {alt | 'Z', "redo()"},
    {ctrl | 'U', "block-unmark-global()"},
    {ctrl | Qt::Key_Left, "move-win-left()"},
    {ctrl | Qt::Key_Right, "move-win-right()"},
    {alt | Qt::Key_Left, "block-shift-left()"},
    {alt | Qt::Key_Right, "block-shift-right()"},
    {shift | Qt::Key_Left, "sft-cursor-left()"},
    {shift | Qt::Key_Right, "sft-cursor-right()"},
    {shift | Qt::Key_Up, "sft-cursor-up()"},
    {shift | Qt::Key_Down, "sft-cursor-down()"},
    {Qt::Key_Left, "cursor-left()"},
    {Qt::Key_Right, "cursor-right()"},
    {Qt::Key_Up, "cursor-up()"},
    {Qt::Key_Down, "cursor-down()"},
    {ctrl | Qt::Key_Up, "cursor-shrink()"},
    {ctrl | Qt::Key_Down, "cursor-extend()"},
    {shift | Qt::Key_Tab, "tab-back()"},
    {Qt::Key_Tab, "tab()"},
    {shift | Qt::Key_Home, "sft-cursor-beg-line()"},
    {shift | Qt::Key_End, "sft-cursor-end-line()"},
    {ctrl | Qt::Key_Home, "cursor-beg-block()"},
    {ctrl | Qt::Key_End, "cursor-end-block()"},
    {Qt::Key_Home, "cursor-beg-line()"},
    {Qt::Key_End, "cursor-end-line()"},
    {ctrl | Qt::Key_Backspace, "delete-line()"},
    {alt | Qt::Key_Backspace, "line-join()"},
    {alt | Qt::Key_Delete, "line-join()"},
    {shift | Qt::Key_Delete, cut},
    {ctrl | Qt::Key_Delete, "delete-eol()"},
    {Qt::Key_Delete, "delete()"},
    {shift | Qt::Key_Insert, "paste-from-clipboard()"},
    {ctrl | Qt::Key_Insert, "copy-to-clipboard()"},
    {Qt::Key_Insert, "toggle-insert-mode()"},
    {Qt::Key_F12, "toggle-commandline-text()"},
    {ctrl | Qt::Key_Return, "line-dup()"},
    {shift | Qt::Key_Return, "new-line-no-ins()"},
    {shift | Qt::Key_PageDown, "page-down-half()"},
    {shift | Qt::Key_PageUp, "page-up-half()"},
    {Qt::Key_PageDown, "page-down()"},
    {Qt::Key_PageUp, "page-up()"},
    {Qt::Key_Escape, "cancel()"},
    {ctrl | 'L', nothing},
    {shift | Qt::Key_F1, "cursor-bot-eot()"},
    {Qt::Key_F1, "bookmark-toggle()"},
    {shift | Qt::Key_F2, "save-no-tabs()"},
    {Qt::Key_F2, "save()"},
    {ctrl | Qt::Key_F4, "text-quit()"},
    {shift | Qt::Key_F5, "block-lower()"},
    {alt | Qt::Key_F5, "redo()"},
    {Qt::Key_F5, "bookmark-toggle()"},
    {shift | Qt::Key_F6, "block-upper()"},
    {Qt::Key_F6, "bookmark-prev()"},
    {shift | Qt::Key_F7, "block-calc()"},
    {Qt::Key_F7, "bookmark-next()"},
    {shift | Qt::Key_F8, "block-sum()"},
    {Qt::Key_F8, "delete-line()"},
    {shift | Qt::Key_F10, "text-prev()"},
    {Qt::Key_F11, "line-dup()"},
    {ctrl | 'A', nothing},
    {ctrl | 'B', nothing},
    {ctrl | 'D', nothing},
    {ctrl | 'E', "load-text-at-cursor()"},
    {ctrl | 'G', nothing},
    {ctrl | 'I', nothing},
    {ctrl | 'J', nothing},
    {ctrl | 'K', nothing},
    {ctrl | 'Q', nothing},
    {ctrl | 'R', "macro-record()"},
    {ctrl | 'T', "macro-play()"},
    {ctrl | 'W', "search-cursor-text()"},
    {ctrl | 'Y', nothing},
    {ctrl | 'Z', "undo()"},
};

// Comes after `common`, so its keys win for shared commands: "block-move()" gives Ctrl+M here and
// Alt+M in the Windows map, "text-quit()" gives F3 instead of Ctrl+F4.
constexpr Binding classic_own[] = {
    {ctrl | 'F', "search-down()"},
    {ctrl | 'M', "block-move()"},
    {alt | 'A', "select-word()"},
    {alt | 'F', "search-up()"},
    {alt | 'H', "remove-tabs()"},
    {ctrl | Qt::Key_Plus, "cursor-extend()"},
    {ctrl | Qt::Key_Minus, "cursor-shrink()"},
    {ctrl | Qt::Key_Asterisk, "cursor-toggle-extended-mode()"},
    {alt | Qt::Key_Down, "cursor-full-length()"},
    {Qt::Key_Backspace, "delete-left()"},
    {alt | Qt::Key_Return, "new-line-with-split()"},
    {Qt::Key_Return, "new-line()"},
    {alt | Qt::Key_PageDown, "block-mark-down()"},
    {alt | Qt::Key_PageUp, "block-mark-up()"},
    {Qt::Key_F3, "text-quit()"},
    {Qt::Key_F4, "save() text-quit()"},
};

// The empty Ctrl+F is needed to cover the binding in `windows_hidden`, which would otherwise run.
// Return and Alt+Return have changed places compared with `classic_own`.
constexpr Binding windows_own[] = {
    {ctrl | 'F', nothing},
    {ctrl | 'M', nothing},
    {alt | 'A', nothing},
    {alt | 'F', nothing},
    {alt | 'H', nothing},
    {Qt::Key_Backspace, "delete-left-with-join()"},
    {alt | Qt::Key_Return, "new-line()"},
    {Qt::Key_Return, "new-line-with-split()"},
};

TvaKeyMap make_key_map(std::span<const Binding> hidden, std::span<const Binding> own)
{
    // The order hidden, common, own decides which binding wins. The copied bindings still point to
    // the string literals of the tables, which last as long as the program.
    std::vector<Binding> bindings(hidden.begin(), hidden.end());
    bindings.insert(bindings.end(), std::begin(common), std::end(common));
    bindings.insert(bindings.end(), own.begin(), own.end());
    return TvaKeyMap(std::move(bindings));
}

/// Evens out what differs between keyboards and between the two places of a key.
int key_code(int key, Qt::KeyboardModifiers modifiers)
{
    // Without the keypad bit, an arrow key on the number pad matches the same entry as the
    // separate one.
    modifiers &= ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    switch (key) {
    case Qt::Key_Enter: return int(modifiers) | Qt::Key_Return;
    // Qt reports Shift+Tab as a key of its own, whereas the table lists it as Tab with Shift.
    case Qt::Key_Backtab: return int(modifiers) | shift | Qt::Key_Tab;
    case Qt::Key_Plus:
    // Some layouts need Shift to type these characters, so it is dropped: Ctrl+Shift+Plus finds
    // the entry for Ctrl+Plus.
    case Qt::Key_Asterisk: return (int(modifiers) & ~shift) | key;
    default: return int(modifiers) | key;
    }
}

} // namespace

std::optional<std::string_view> TvaKeyMap::command_for_key(int key, Qt::KeyboardModifiers modifiers) const
{
    // Searching backwards finds the last binding of the key first.
    const auto found = std::ranges::find(bindings_.rbegin(), bindings_.rend(), key_code(key, modifiers), &Binding::key);
    return found == bindings_.rend() ? std::nullopt : std::optional(found->command);
}

QKeySequence TvaKeyMap::key_for_command(std::string_view command) const
{
    // Compares the whole string. "text-quit()" doesn't match the Classic binding "save()
    // text-quit()" of F4.
    const auto found = std::ranges::find(bindings_.rbegin(), bindings_.rend(), command, &Binding::command);
    return found == bindings_.rend() ? QKeySequence() : QKeySequence(found->key);
}

QStringList key_map_names()
{
    // The order must match that of `maps` in `key_map_by_name`, where the position of a name is
    // the index of its map.
    return {"Classic", "Windows"};
}

const TvaKeyMap* key_map_by_name(const QString& name)
{
    // Built at the first call and kept until the program ends, so the pointers handed out stay
    // valid and the same name gives the same pointer.
    static const TvaKeyMap maps[] = {make_key_map(classic_hidden, classic_own),
                                     make_key_map(windows_hidden, windows_own)};
    // The comparison heeds case: "windows" is not found and gives null.
    const int index = key_map_names().indexOf(name);
    return index < 0 ? nullptr : &maps[index];
}

const TvaKeyMap* configured_key_map()
{
    // "Windows" is the fallback for settings without the entry. A name that is there but unknown
    // isn't replaced by it and gives null.
    return key_map_by_name(settings_group("global").read_string("keymap", "Windows"));
}
