#include "script/library/builtins.h"
#include "script/library/script_file.h"
#include "script/library/script_format.h"

#include <QFile>

#include <map>

namespace {

using Access = ScriptFile::Access;
using Content = ScriptFile::Content;

constexpr int32_t text_written = 0;
constexpr int32_t text_not_written = 1;

/// The open files of one machine. A handle is never given out twice.
struct FileTable {
    std::map<int32_t, ScriptFile> files;
    int32_t last_handle = 0;
};

ScriptNative opener(std::shared_ptr<FileTable> table, Access access, Content content)
{
    return [=](ScriptCall& call) {
        if (table->last_handle == INT32_MAX)
            return;
        if (auto file = ScriptFile::open(file_name_argument(call, 0), access, content)) {
            table->files.emplace(++table->last_handle, std::move(*file));
            call.return_int(table->last_handle);
        }
    };
}

/// A native whose first argument is a handle; it answers `failure` unless that belongs to an open file.
ScriptNative on_open_file(std::shared_ptr<FileTable> table, int32_t (*operation)(ScriptCall&, ScriptFile&),
                          int32_t failure)
{
    return [=](ScriptCall& call) {
        const auto found = table->files.find(call.get_int(0));
        call.return_int(found == table->files.end() ? failure : operation(call, found->second));
    };
}

int32_t read_line(ScriptCall& call, ScriptFile& file)
{
    const int32_t buffer_size = call.get_int(2);
    if (buffer_size <= 0)
        return 0;
    std::string_view line = file.read_line(std::min(static_cast<size_t>(buffer_size - 1), call.bytes(1).size()));
    const bool found = !line.empty();
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    call.set_text(1, line);
    return found;
}

int32_t read_block(ScriptCall& call, ScriptFile& file)
{
    const int32_t block_size = call.get_int(2);
    if (block_size <= 0)
        return block_size == 0 ? -1 : 0;
    const auto buffer = call.bytes(1);
    const auto wanted = static_cast<size_t>(block_size);
    const size_t count = file.read(buffer.first(std::min(wanted, buffer.size())));
    if (count == buffer.size() && count < wanted && !file.at_end())
        call.report_bounds_violation();
    return static_cast<int32_t>(count);
}

int32_t write_text(ScriptFile& file, std::string_view text)
{
    return file.write(text.data(), text.size()) ? text_written : text_not_written;
}

int32_t write_line(ScriptCall& call, ScriptFile& file)
{
    return write_text(file, call.text(1));
}

int32_t write_formatted(ScriptCall& call, ScriptFile& file)
{
    constexpr size_t max_length = 1004;

    std::string text;
    format_arguments(call, 1, text);
    return write_text(file, std::string_view(text).substr(0, max_length));
}

int32_t write_block(ScriptCall& call, ScriptFile& file)
{
    const int32_t block_size = call.get_int(2);
    const auto block = call.bytes(1, block_size);
    return !block.empty() && file.write(block.data(), block.size()) && std::ssize(block) == block_size;
}

int32_t seek(ScriptCall& call, ScriptFile& file)
{
    constexpr std::array origins{SEEK_SET, SEEK_CUR, SEEK_END};

    const auto whence = static_cast<size_t>(call.get_int(2));
    return file.seek(call.get_int(1), whence < origins.size() ? origins[whence] : SEEK_SET) ? 0 : -1;
}

void delete_file(ScriptCall& call)
{
    if (const std::string name = file_name_argument(call, 0); !name.empty())
        QFile::remove(QString::fromStdString(name));
}

} // namespace

std::string file_name_argument(ScriptCall& call, int index)
{
    std::string name(call.text(index));
    std::ranges::replace(name, '\\', '/');
    return name;
}

ScriptNativeTable file_builtins()
{
    const auto table = std::make_shared<FileTable>();
    return {
        {"fileOpenRead", opener(table, Access::read, Content::text)},
        {"fileOpenReadBinary", opener(table, Access::read, Content::binary)},
        {"fileOpenWrite", opener(table, Access::write, Content::text)},
        {"fileOpenWriteBinary", opener(table, Access::write, Content::binary)},
        {"fileOpenAppend", opener(table, Access::append, Content::text)},
        {"fileOpenAppendBinary", opener(table, Access::append, Content::binary)},
        {"fileClose", [table](ScriptCall& call) { table->files.erase(call.get_int(0)); }},
        {"fileReadLine", on_open_file(table, read_line, 0)},
        {"fileWriteLine", on_open_file(table, write_line, text_not_written)},
        {"fileWriteBlock", on_open_file(table, write_block, 0)},
        {"fileReadBlock", on_open_file(table, read_block, -1)},
        {"fileSeek", on_open_file(table, seek, -1)},
        {"filePrintf", on_open_file(table, write_formatted, text_not_written)},
        {"fileDelete", delete_file},
    };
}
