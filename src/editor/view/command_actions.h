#pragma once

// What those editor commands do that take more than a call of the buffer.

#include "editor/text/text_buffer.h"

class TvaEditorIO;

/// What a command works on.
struct CommandTarget {
    TvaEditorIO& editor;
    TvaTextBuffer& text;
    /// The cursor length to which the extended mode returns.
    int& saved_cursor_length;

    // Moving
    void centre() const;
    void go_to_line_start() const;
    void go_to_line_end() const;
    void go_to_next_tab_stop() const;
    void go_to_previous_tab_stop() const;
    void go_to_block_start() const;
    void go_to_block_end() const;
    void go_to_next_line() const;
    void scroll_half_page(Direction direction) const;

    // The cursor's length
    void toggle_full_length() const;
    void toggle_extended_mode() const;

    // Marking
    void toggle_mark_mode() const;
    void change_block_height(int lines) const;

    // Editing
    /// These two work on every line that the cursor covers.
    void insert_text_using_cursor_length(std::string_view characters) const;
    void delete_text_using_cursor_length(int count) const;
    /// Unless the selection is persistent, what is typed or pasted takes the place of a stream block.
    bool delete_selected_stream() const;
    void delete_character() const;
    void delete_left() const;
    void delete_left_with_join() const;
    void new_line(bool split) const;
    void duplicate_line() const;
    void paste() const;
};
