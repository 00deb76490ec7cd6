#pragma once

// Array arguments for natives that answer a bad one with a failure result, where the accessors of `ScriptCall` would
// end the measurement with a run-time error.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class ScriptCall;

/// The first `length` bytes of an array; nothing when the length is negative or the array shorter.
std::optional<std::span<uint8_t>> array_argument(const ScriptCall& call, int index, int64_t length);

/// The text in an array; nothing when it has no terminator.
std::optional<std::string_view> text_argument(const ScriptCall& call, int index);

/// Writes at most `max_length` characters, zeros up to there, and a terminator behind them. Scripts commonly pass the
/// array's own size, which leaves no room for that terminator: it then replaces the last character.
/// False, and nothing is written, when the length is negative or the array shorter.
bool write_text_argument(const ScriptCall& call, int index, std::string_view text, int32_t max_length);
