#pragma once

#include "base/paths.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

/// A file that a script has opened. Writes are not buffered, so their results tell whether the bytes reached the file,
/// and a script that never closes its file loses nothing.
class ScriptFile {
public:
    enum class Access { read, write, append };
    /// Text files are read with CR LF as LF.
    enum class Content { text, binary };

    static std::optional<ScriptFile> open(const std::string& name, Access access, Content content);

    /// Reads through the next line end, but at most `max_length` characters; none at the end of the file.
    std::string_view read_line(size_t max_length);
    /// Gives the number of bytes read.
    size_t read(std::span<uint8_t> target);
    bool at_end();
    /// Whether all was written.
    bool write(const void* bytes, size_t size);
    bool seek(long offset, int origin);

private:
    int next_character();

    FilePointer stream_;
    Content content_ = Content::binary;
    std::string line_;
};
