#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

/// A whole file in pages of its own, for a reader that goes through it once: the reader gives back the pages it has
/// passed, so that a large file does not stay resident beside what is made of it.
class ConsumedFile {
public:
    /// Nothing when the file cannot be opened or read.
    static std::optional<ConsumedFile> read(const std::string& path);

    ConsumedFile(ConsumedFile&& other) noexcept;
    ConsumedFile& operator=(ConsumedFile&& other) noexcept;
    ~ConsumedFile();

    /// What has not been given back. The reader may change bytes in place.
    std::span<char> bytes() { return {begin_, end_}; }
    /// Gives back the whole pages before `position`, which lies within `bytes`, once that is worth a call to the
    /// system. The bytes before it must not be touched again: they are no longer mapped.
    void release_before(const char* position);
    /// Gives back all of it.
    void release();

private:
    ConsumedFile(char* mapping, std::size_t mapped, std::size_t length);

    char* mapping_ = nullptr; ///< the first page still mapped
    std::size_t mapped_ = 0;  ///< bytes mapped from `mapping_` on
    char* begin_ = nullptr;
    char* end_ = nullptr;
    /// The addresses of the whole huge pages that back it, where it was given some; equal where there are none.
    std::uintptr_t huge_begin_ = 0;
    std::uintptr_t huge_end_ = 0;
};

} // namespace platform
