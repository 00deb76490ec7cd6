// A file is a run of blocks with zero bytes between them. Numbers are little-endian.
//
//   file header   0 "LOGG"  4 header length  16 file size
//   object        0 "LOBJ"  4 header length  8 total size  12 type  16 flags  24 time; data behind the header
//   container     an object whose data is:  0 method  8 unpacked size  16 further objects, packed or plain
//
// The last object of a container may go on in the next one.

#include "logging/frames/blf.h"

#include "base/byte_order.h"

namespace {

constexpr std::string_view file_magic = "LOGG";
constexpr std::string_view object_magic = "LOBJ";

enum BlockOffset { at_header_length = 4, at_total_size = 8, at_type = 12, at_flags = 16, at_time = 24 };
constexpr std::size_t at_file_size = 16;
constexpr std::size_t block_start_size = 6;
constexpr std::size_t short_header_size = 16;
constexpr std::size_t object_header_size = 32;
constexpr std::size_t most_padding = 3;

constexpr uint16_t container_type = 10;
enum ContainerOffset { at_method = 0, at_unpacked_size = 8, at_content = 16 };
enum ContainerMethod { plain = 0, deflated = 2 };

enum TimeFlag { in_ten_microseconds = 0x1, in_nanoseconds = 0x2 };

constexpr std::size_t largest_object = 64 * 1024 * 1024;

inline std::size_t header_length_of(std::string_view block)
{
    return load_le<uint16_t>(&block[at_header_length]);
}

/// The total size from the first 16 bytes of an object; 0 when they are malformed. A container may have no data and
/// the short header, so it may be as short as that.
inline std::size_t checked_size(std::string_view object, std::size_t least_size = object_header_size)
{
    const std::size_t size = load_le<uint32_t>(&object[at_total_size]);
    const std::size_t header_length = header_length_of(object);
    const bool sound = object.starts_with(object_magic) && size >= least_size && size <= largest_object &&
                       header_length >= short_header_size && header_length <= size;
    return sound ? size : 0;
}

bool is_container(std::string_view object)
{
    return load_le<uint16_t>(&object[at_type]) == container_type;
}

inline uint64_t time_us_of(std::string_view object)
{
    const auto flags = load_le<uint32_t>(&object[at_flags]);
    const auto time = load_le<uint64_t>(&object[at_time]);
    if (flags & in_ten_microseconds)
        return time * 10;
    return flags & in_nanoseconds ? (time + 500) / 1000 : time;
}

} // namespace

// Inline, as are the small functions above: most objects lie whole in the unpacked bytes, and cost no call then.
inline std::string_view Blf::take_unpacked_object()
{
    std::string_view pending(unpacked_.data() + position_, unpacked_end_ - position_);
    for (std::size_t count = 0; count < most_padding && pending.starts_with('\0'); ++count) {
        pending.remove_prefix(1);
        ++position_;
    }
    if (pending.size() < short_header_size)
        return {};

    const std::size_t size = checked_size(pending);
    if (size == 0)
        fail();
    if (size > pending.size())
        return {};
    position_ += size;
    return pending.substr(0, size);
}

LogFileError Blf::next_object(BlfObjectRecord& record)
{
    // A block is read only when no whole object is left, so all before a damaged one are delivered.
    while (status_ == LogFileError::Success) {
        std::string_view object = take_unpacked_object();
        if (object.empty() && status_ == LogFileError::Success)
            object = read();
        if (object.empty())
            continue;

        record.type = load_le<uint32_t>(&object[at_type]);
        record.time_us = time_us_of(object);
        record.data = object.substr(std::max(header_length_of(object), object_header_size));
        break;
    }
    return status_;
}

std::string_view Blf::read()
{
    while (input_.peek(1).starts_with('\0'))
        input_.skip(1);

    const std::string_view start = input_.peek(short_header_size);
    const std::string_view magic = start.substr(0, file_magic.size());
    if (start.empty() && position_ == unpacked_end_) {
        status_ = input_.end_reason();
    } else if (!file_magic.starts_with(magic) && !object_magic.starts_with(magic)) {
        fail();
    } else if (start.size() < short_header_size) {
        end_within_a_block();
    } else if (magic == file_magic) {
        read_file_header();
    } else if (const std::size_t size =
                   checked_size(start, is_container(start) ? short_header_size : object_header_size);
               size == 0) {
        fail();
    } else if (const std::string_view object = input_.read(size); object.size() < size) {
        end_within_a_block();
    } else if (is_container(object)) {
        unpack_container(object.substr(header_length_of(object)));
    } else {
        return object;
    }
    return {};
}

void Blf::read_file_header()
{
    const std::size_t length = std::max(header_length_of(input_.peek(block_start_size)), block_start_size);
    const std::string_view header = input_.read(length);
    if (header.size() >= at_file_size + sizeof(uint64_t))
        has_stated_size_ = load_le<int64_t>(&header[at_file_size]) == input_.size();
    if (header.size() < length)
        end_within_a_block();
}

void Blf::unpack_container(std::string_view data)
{
    // Too short for its own header, it holds no object.
    if (data.size() < at_content)
        return;

    const auto method = load_le<uint32_t>(&data[at_method]);
    const std::size_t size = load_le<uint32_t>(&data[at_unpacked_size]);
    const std::string_view content = data.substr(at_content);
    if (method == plain && size <= content.size())
        content.copy(unpacked_room(size), size);
    else if (method == plain || (method == deflated && !inflate_container(content, size)))
        fail();
}

bool Blf::inflate_container(std::string_view packed, std::size_t unpacked_size)
{
    if (unpacked_size > largest_object)
        return false;
    return inflater_.inflate(packed, {unpacked_room(unpacked_size), unpacked_size});
}

char* Blf::unpacked_room(std::size_t size)
{
    const std::size_t kept = unpacked_end_ - position_;
    std::copy_n(unpacked_.begin() + std::ptrdiff_t(position_), kept, unpacked_.begin());
    position_ = 0;
    unpacked_end_ = kept + size;
    if (unpacked_.size() < unpacked_end_)
        unpacked_.resize(unpacked_end_);
    return unpacked_.data() + kept;
}

void Blf::end_within_a_block()
{
    status_ = has_stated_size_ ? LogFileError::ReadError : input_.end_reason();
}
