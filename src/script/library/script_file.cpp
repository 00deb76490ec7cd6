#include "script/library/script_file.h"

#include <array>
#include <filesystem>

std::optional<ScriptFile> ScriptFile::open(const std::string& name, Access access, Content content)
{
    // By Access; "e" keeps the file from programs that the analyser starts.
    constexpr std::array modes{"rbe", "wbe", "abe"};

    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored))
        return std::nullopt;
    ScriptFile file;
    file.stream_ = utf8_fopen(name.c_str(), modes[static_cast<size_t>(access)]);
    if (!file.stream_)
        return std::nullopt;
    if (access != Access::read)
        std::setbuf(file.stream_.get(), nullptr);
    file.content_ = content;
    return file;
}

int ScriptFile::next_character()
{
    const int character = std::getc(stream_.get());
    if (character != '\r' || content_ == Content::binary)
        return character;
    const int following = std::getc(stream_.get());
    if (following == '\n')
        return following;
    std::ungetc(following, stream_.get());
    return character;
}

// Reads forget an earlier end of file, so that a script can follow a file that grows.
std::string_view ScriptFile::read_line(size_t max_length)
{
    std::clearerr(stream_.get());
    line_.clear();
    while (line_.size() < max_length && !line_.ends_with('\n')) {
        const int character = next_character();
        if (character == EOF)
            break;
        line_ += static_cast<char>(character);
    }
    return line_;
}

size_t ScriptFile::read(std::span<uint8_t> target)
{
    std::clearerr(stream_.get());
    if (content_ == Content::binary && !target.empty())
        return std::fread(target.data(), 1, target.size(), stream_.get());

    size_t count = 0;
    while (count < target.size()) {
        const int character = next_character();
        if (character == EOF)
            break;
        target[count++] = static_cast<uint8_t>(character);
    }
    return count;
}

bool ScriptFile::at_end()
{
    return std::ungetc(std::getc(stream_.get()), stream_.get()) == EOF;
}

bool ScriptFile::write(const void* bytes, size_t size)
{
    return size == 0 || std::fwrite(bytes, 1, size, stream_.get()) == size;
}

bool ScriptFile::seek(long offset, int origin)
{
    return std::fseek(stream_.get(), offset, origin) == 0;
}
