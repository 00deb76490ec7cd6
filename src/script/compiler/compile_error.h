#pragma once

#include <string>
#include <string_view>

namespace script {

/// Ends the compile. The driver reports the text, unless it is empty because the host has said why itself.
struct CompileError {
    std::string text;
};

/// The pieces, which are texts, joined.
template <class... Pieces>
std::string joined(const Pieces&... pieces)
{
    std::string text;
    (text.append(std::string_view(pieces)), ...);
    return text;
}

template <class... Pieces>
[[noreturn]] void fail(const Pieces&... pieces)
{
    throw CompileError{joined(pieces...)};
}

} // namespace script
