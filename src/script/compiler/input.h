#pragma once

#include <string>
#include <string_view>

/// The source of a script's bytes. A source that can include files keeps the stack of open files itself.
class ScriptInput {
public:
    /// What get_char() answers at the end; distinct from every byte.
    static constexpr int end_of_input = -1;

    virtual ~ScriptInput() = default;

    /// The next byte (0 to 255) of the current file, or end_of_input, again and again.
    virtual int get_char() = 0;
    /// Gives back what get_char() answered, two characters deep. Giving back end_of_input does nothing.
    virtual void unget_char(int character) = 0;

    /// Opens the current file: 0, or a negative value on failure.
    virtual int open() { return 0; }
    virtual int close() { return 0; }

    /// Selects the file that the next open() reads.
    virtual void set_file_name(const std::string& /*name*/) {}
    virtual std::string file_name() const { return {}; }

    /// Remembers the including file's line and makes room for another file; -1 when no more can be nested.
    virtual int push_include(int /*line*/) { return -1; }
    /// Closes the included file and returns to the including one and its line; -1 when none is open.
    virtual int pop_include(int& /*line*/) { return -1; }
};

/// A script text held in memory. It cannot include files.
class ScriptStringInput : public ScriptInput {
public:
    explicit ScriptStringInput(std::string_view text = {}) : text_(text) {}

    /// Replaces the text and starts reading from its beginning.
    void set_text(std::string_view text);
    void append(std::string_view text) { text_ += text; }

    int get_char() override;
    void unget_char(int character) override;

private:
    std::string text_;
    size_t position_ = 0;
};
