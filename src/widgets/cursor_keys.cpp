/*
 * Looks the key up in a table of target rows and reports the move and the marking, which the
 * caller has to carry out.
 */
#include "widgets/cursor_keys.h"

#include <QKeyEvent>

#include <algorithm>
#include <utility>

CursorKeyAction cursor_key_action(const QKeyEvent& event, int64_t cursor, int64_t first, int64_t last,
                                  int64_t rows_per_page)
{
    const std::pair<int, int64_t> targets[] = {
        {Qt::Key_Up, cursor - 1},
        {Qt::Key_Down, cursor + 1},
        {Qt::Key_PageUp, cursor - rows_per_page},
        {Qt::Key_PageDown, cursor + rows_per_page},
        {Qt::Key_Home, first},
        {Qt::Key_End, last},
    };
    CursorKeyAction action;
    // Targets are plain sums: with the cursor at 5 and 20 rows per page, PageUp gives -15.
    if (const auto* target = std::ranges::find(targets, event.key(), &std::pair<int, int64_t>::first);
        target != std::end(targets)) {
        action.target = target->second;
        action.toggles_selection = event.modifiers().testFlag(Qt::ShiftModifier);
    } else {
        // Any other key leaves both fields unset, so is_handled() is false.
        action.toggles_selection = event.key() == Qt::Key_Space;
    }
    return action;
}
