#pragma once

#include <cstdint>
#include <optional>

class QKeyEvent;

/// What a key does in a list of rows with a cursor: Space marks or unmarks the cursor's row, the cursor keys move
/// the cursor, and with Shift they first mark or unmark the row that they leave.
struct CursorKeyAction {
    bool toggles_selection = false;
    /// The row that the cursor moves to, not yet limited to the list.
    std::optional<int64_t> target;

    bool is_handled() const { return toggles_selection || target; }
};

CursorKeyAction cursor_key_action(const QKeyEvent& event, int64_t cursor, int64_t first, int64_t last,
                                  int64_t rows_per_page);
