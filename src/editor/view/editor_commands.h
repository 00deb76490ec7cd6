#pragma once

#include <string_view>

class TvaEditorIO;

/// Runs command strings on the text of an editing widget.
///
///     commands: { name "(" anything ")" }
///
/// A string of one character is typed into the text instead.
class EditorCommands {
public:
    explicit EditorCommands(TvaEditorIO& editor) : editor_(editor) {}

    /// The widget must hold a text. True when a command was handled; otherwise its key goes on to the parent.
    bool run(std::string_view commands);

private:
    bool run_command(std::string_view name);
    bool type(std::string_view character);

    TvaEditorIO& editor_;
    int saved_cursor_length_ = 1;
};
