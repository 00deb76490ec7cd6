#include "logging/frames/mdf_file.h"

#include "base/byte_order.h"
#include "logging/frames/log_input.h"
#include "logging/frames/log_text.h"
#include "platform/output_file.h"

using namespace std::string_view_literals;

namespace mdf_file {
namespace {

struct BlockKind {
    std::string_view id;
    uint16_t size;
};

constexpr std::string_view file_id = "MDF     \0"sv; // the format identifier behind it is empty
constexpr std::string_view file_comment = "Tarnel InternalVersion\r\x1a";
constexpr uint16_t version = 200;
enum IdentificationOffset { at_program = 16, at_version = 28, identification_size = 64 };
enum BlockOffset { at_size = 2, at_first_link = 4, at_second_link = 8, links_end = 12 };

constexpr BlockKind header_block{"HD", 164};
constexpr BlockKind conversion_block{"CC", 62};
constexpr BlockKind channel_block{"CN", 218};
constexpr BlockKind channel_group_block{"CG", 26};
constexpr BlockKind data_group_block{"DG", 24};
constexpr BlockKind text_block{"TX", at_first_link + file_comment.size() + 1};

constexpr uint32_t records_offset = identification_size + header_block.size;
constexpr uint32_t no_link = 0;
constexpr double seconds_per_tick = 0.00001;
/// More than all blocks behind the records take.
constexpr int64_t room_for_blocks = 4096;
/// A chain of links that is longer than this runs in a circle.
constexpr int longest_chain = 1000;

struct Channel {
    std::string_view name;
    uint16_t bits = 8;
    bool is_signed = false;
    bool is_time = false;
};

constexpr Channel channels[] = {
    {"type"},   {"can", 16, true}, {"id", 32, true}, {"dir"},    {"rtr"},
    {"dlc"},    {"msg[0]"},        {"msg[1]"},       {"msg[2]"}, {"msg[3]"},
    {"msg[4]"}, {"msg[5]"},        {"msg[6]"},       {"msg[7]"}, {"msgTime", 32, false, true},
};

/// Builds a block field by field; what is not given is zero.
class Block {
public:
    explicit Block(BlockKind kind) : size_(kind.size), bytes_(kind.id) { word(kind.size); }

    Block& word(uint16_t value) { return number(value); }
    Block& link(uint32_t offset) { return number(offset); }
    Block& text(std::string_view text, std::size_t size)
    {
        const std::size_t end = bytes_.size() + size;
        bytes_.append(text).resize(end);
        return *this;
    }
    template <class Number>
    Block& number(Number value)
    {
        append_le<Number>(bytes_, value);
        return *this;
    }

    /// Answers the link to the block.
    uint32_t write_to(platform::OutputFile& file)
    {
        const auto offset = uint32_t(file.size());
        bytes_.resize(size_);
        file.write(bytes_);
        return offset;
    }

private:
    std::size_t size_;
    std::string bytes_;
};

uint32_t write_time_conversion(platform::OutputFile& file)
{
    constexpr std::size_t unit_size = 20;
    constexpr uint16_t linear = 0;
    Block block(conversion_block);
    block.word(false).number(0.0).number(0.0).text("", unit_size); // no range, no unit
    block.word(linear).word(2).number(0.0).number(seconds_per_tick);
    return block.write_to(file);
}

/// Answers the link to the first channel.
uint32_t write_channels(platform::OutputFile& file)
{
    constexpr std::size_t name_size = 32;
    constexpr std::size_t description_size = 128;
    const uint32_t conversion = write_time_conversion(file);
    uint32_t next = no_link;
    auto start_bit = uint16_t((record_size - 1) * 8);
    for (auto channel = std::rbegin(channels); channel != std::rend(channels); ++channel) {
        start_bit -= channel->bits;
        Block block(channel_block);
        block.link(next).link(channel->is_time ? conversion : no_link).link(no_link).link(no_link).link(no_link);
        block.word(channel->is_time).text(channel->name, name_size).text("", description_size);
        block.word(start_bit).word(channel->bits).word(channel->is_signed);
        next = block.write_to(file);
    }
    return next;
}

/// The link to the block behind this one in the chain; nothing when the block cannot be read.
std::optional<uint32_t> read_block(LogInput& file, uint32_t offset)
{
    if (!file.seek(offset) || file.peek(links_end).size() < links_end)
        return std::nullopt;
    const std::size_t size = load_le<uint16_t>(&file.peek(links_end)[at_size]);
    const std::string_view block = file.peek(size);
    if (size < links_end || block.size() < size)
        return std::nullopt;
    const auto next = load_le<uint32_t>(&block[at_first_link]);
    return next != no_link ? next : load_le<uint32_t>(&block[at_second_link]);
}

} // namespace

void create(platform::OutputFile& file)
{
    std::string identification(file_id);
    identification.resize(at_program);
    identification.append("ZEL").resize(identification_size);
    store_le<uint16_t>(&identification[at_version], version);
    file.write(identification);

    const std::string date_and_time = current_date_text("dd:MM:yyyyhh:mm:ss");
    Block header(header_block);
    header.link(no_link).link(no_link).link(no_link).word(1).text(date_and_time, date_and_time.size());
    header.write_to(file);
}

bool has_room_for_record(const platform::OutputFile& file)
{
    return file.size() + int64_t(record_size) + room_for_blocks <= UINT32_MAX;
}

void complete(platform::OutputFile& file)
{
    const auto record_count = uint32_t(std::size_t(file.size() - records_offset) / record_size);

    Block channel_group(channel_group_block);
    channel_group.link(no_link).link(write_channels(file)).link(no_link);
    channel_group.word(record_id).word(std::size(channels)).word(record_size - 1).number(record_count);

    Block data_group(data_group_block);
    data_group.link(no_link).link(channel_group.write_to(file)).link(no_link).link(records_offset);
    data_group.word(1).word(1); // one channel group; a record has one identifier

    std::string links;
    append_le<uint32_t>(links, data_group.write_to(file));
    append_le<uint32_t>(links, Block(text_block).text(file_comment, file_comment.size()).write_to(file));
    file.write_at(int64_t(identification_size) + at_first_link, links);
}

bool open(LogInput& file)
{
    const std::string_view start = file.read(records_offset);
    if (start.size() < records_offset || !start.starts_with(file_id))
        return false;
    const std::string_view header = start.substr(identification_size);
    if (!header.starts_with(header_block.id) || load_le<uint16_t>(&header[at_size]) != header_block.size)
        return false;

    std::optional link = load_le<uint32_t>(&header[at_first_link]);
    for (int count = 0; link && link != no_link && count < longest_chain; ++count)
        link = read_block(file, *link);
    return link == no_link && file.seek(records_offset);
}

} // namespace mdf_file
