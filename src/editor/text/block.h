#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A place in a text. Both count from 1, and line 1 is the Begin-of-File line.
struct TextPosition {
    int column = 1;
    int line = 1;

    bool operator==(const TextPosition&) const = default;
};

/// The columns from `first` up to, but not including, `end`.
struct ColumnRange {
    static constexpr int line_end = std::numeric_limits<int>::max();

    int first = 1;
    int end = line_end;

    bool contains(int column) const { return column >= first && column < end; }
    /// The characters that the line has in these columns.
    std::string_view of(std::string_view line) const;
};

enum class BlockKind { none = 1, line, column, stream };

/// The marked part of a text.
struct Block {
    BlockKind kind = BlockKind::none;
    int first_column = 1;
    int first_line = 1;
    /// For a stream block, the column behind its last character.
    int width = 0;
    int height = 0;

    bool exists() const { return kind != BlockKind::none; }
    int last_line() const { return first_line + height - 1; }
    bool covers_line(int line) const { return exists() && line >= first_line && line <= last_line(); }
    /// The covered columns; an empty range on a line outside the block.
    ColumnRange columns_on(int line) const;

    // These keep the block on its text while that is edited.
    void follow_insertion(TextPosition at, int count);
    void follow_deletion(TextPosition at, int count);
    void follow_inserted_lines(int after_line, int count);
    void follow_deleted_lines(int from_line, int count);

    bool operator==(const Block&) const = default;
};

/// The text of a block, on its way to another place.
struct BlockText {
    BlockKind kind = BlockKind::stream;
    /// One for each line.
    std::vector<std::string> pieces;
    /// Set for text from outside, whose tabs get their filler where they are pasted.
    bool raw_tabs = false;

    /// A stream with a piece for each line of the text, whose lines end in "\n" or "\r\n".
    static BlockText from_plain_text(std::string_view text);

    bool is_empty() const
    {
        return pieces.empty() || (kind == BlockKind::stream && pieces == std::vector{std::string()});
    }
};

/// The block last copied, shared by all texts.
std::optional<BlockText>& block_clipboard();
