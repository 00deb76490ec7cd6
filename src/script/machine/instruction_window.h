#pragma once

#include "script/machine/opcodes.h"

#include <algorithm>
#include <array>
#include <initializer_list>

/// The instructions appended last, newest first, so that the reducer never has to decode bytes. An instruction with
/// several encodings is recorded under its long form.
class InstructionWindow {
public:
    struct Entry {
        int position = 0;
        uint8_t kind = OP_NOP;
        int32_t operand = 0;
    };

    Entry& operator[](size_t age) { return entries_[age]; }

    void record(const Entry& entry)
    {
        std::shift_right(entries_.begin(), entries_.end(), 1);
        entries_.front() = entry;
    }

    void forget_newest(int count)
    {
        const auto freed = std::shift_left(entries_.begin(), entries_.end(), count);
        std::fill(freed, entries_.end(), Entry{});
    }

    void clear() { entries_ = {}; }

    /// Whether the newest entries are of these kinds, given oldest first.
    bool ends_with(std::initializer_list<Opcode> kinds) const
    {
        return std::equal(std::rbegin(kinds), std::rend(kinds), entries_.begin(),
                          [](Opcode kind, const Entry& entry) { return entry.kind == kind; });
    }

private:
    std::array<Entry, 8> entries_;
};
