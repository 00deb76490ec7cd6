#include "script/library/builtins.h"
#include "script/library/script_format.h"

namespace {

/// printf: hands over whole lines and keeps the unfinished one for the next call, also across runs.
class LinePrinter {
public:
    void operator()(ScriptCall& call)
    {
        format_arguments(call, 0, pending_);
        std::string_view rest = pending_;
        while (const size_t length = line_length(rest)) {
            call.context().output(rest.substr(0, length));
            rest.remove_prefix(length);
        }
        pending_.erase(0, pending_.size() - rest.size());
    }

private:
    static constexpr size_t max_line_length = 1006;

    /// 0 while the first line is unfinished.
    static size_t line_length(std::string_view text)
    {
        const size_t line_end = text.substr(0, max_line_length).find('\n');
        if (line_end != std::string_view::npos)
            return line_end + 1;
        return text.size() >= max_line_length ? max_line_length : 0;
    }

    std::string pending_;
};

/// sprintf; keeps its buffer so that repeated calls allocate nothing.
class BufferPrinter {
public:
    void operator()(ScriptCall& call)
    {
        // Emptied first, so that a format or an argument that is the buffer itself reads as empty.
        call.set_text(0, "");
        text_.clear();
        format_arguments(call, 1, text_);
        call.set_text(0, text_);
    }

private:
    std::string text_;
};

} // namespace

ScriptNativeTable output_builtins()
{
    return {
        {"print", [](ScriptCall& call) { call.context().output(std::to_string(call.get_int(0))); }},
        {"printf", LinePrinter()},
        {"sprintf", BufferPrinter()},
        {"write", [](ScriptCall& call) { call.context().output(call.text(0)); }},
    };
}
