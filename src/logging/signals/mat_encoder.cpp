// An element is a tag (data type and byte count) and data padded to 8 bytes; up to 4 bytes of data share 8 bytes with
// a short tag. An array is an element that holds further elements: flags, dimensions, name and content.

#include "logging/signals/mat_encoder.h"

#include "base/byte_order.h"
#include "logging/signals/output_encoding.h"
#include "platform/output_file.h"

namespace {

enum class DataType : uint16_t { int8 = 1, uint16 = 4, int32 = 5, uint32 = 6, real = 9, array = 14 };
enum class ArrayClass : uint32_t { structure = 2, character = 4, real = 6 };

constexpr size_t alignment = 8;
constexpr size_t tag_size = 8;
constexpr size_t small_data_size = 4;
constexpr size_t header_text_size = 124;
constexpr uint16_t format_version = 0x0100;
constexpr uint32_t field_name_size = 32;

size_t padded(size_t size)
{
    return (size + alignment - 1) / alignment * alignment;
}

// Each value is narrowed to 32 bits, so sizes passed in must stay below 4 GiB.
std::string words(std::initializer_list<size_t> values)
{
    std::string bytes;
    for (const size_t value : values)
        append_le<uint32_t>(bytes, uint32_t(value));
    return bytes;
}

std::string tag(DataType type, size_t size)
{
    return words({size_t(type), size});
}

std::string element(DataType type, std::string_view data)
{
    // The tag states the size without the padding: 13 data bytes give 8 + 13 = 21, filled up to
    // 24.
    std::string bytes = tag(type, data.size()).append(data);
    bytes.resize(padded(bytes.size()), '\0');
    return bytes;
}

// An empty name still takes 8 bytes: type, size 0 and four zeros.
std::string shortest_element(DataType type, std::string_view data)
{
    if (data.size() > small_data_size)
        return element(type, data);
    std::string bytes;
    append_le<uint16_t>(bytes, uint16_t(type));
    append_le<uint16_t>(bytes, uint16_t(data.size()));
    bytes += data;
    bytes.resize(alignment, '\0');
    return bytes;
}

/// Everything of an array that stands before its content.
std::string array_start(ArrayClass array_class, size_t rows, size_t columns, std::string_view name, size_t content_size)
{
    const std::string description = element(DataType::uint32, words({size_t(array_class), 0})) +
                                    element(DataType::int32, words({rows, columns})) +
                                    shortest_element(DataType::int8, name.substr(0, MatEncoder::longest_name));
    // The size counts what follows the tag. For a single unnamed double the description takes 16 +
    // 16 + 8 = 40 bytes and the content 16, so the tag says 56.
    return tag(DataType::array, description.size() + content_size) + description;
}

} // namespace

void MatEncoder::write_file_header(const QString& description)
{
    std::string header = to_8bit(description);
    // The text is cut or filled to 124 bytes; with 2 bytes of version and 2 of byte order mark the
    // header has its fixed 128.
    header.resize(header_text_size, ' ');
    append_le<uint16_t>(header, format_version);
    file_.write(header + "IM");
}

void MatEncoder::begin_struct(std::string_view name, const std::vector<std::string_view>& field_names)
{
    // The number of fields is not stored; it follows from the size of this list divided by 32, so
    // each name must fill exactly one slot.
    std::string names;
    for (const std::string_view field_name : field_names)
        append_text_field(names, field_name, field_name_size);

    // The offset of the tag is noted before writing, as the size in it is provisional until
    // end_struct().
    open_structs_.push_back(file_.size());
    file_.write(array_start(ArrayClass::structure, 1, 1, name, 0));
    file_.write(shortest_element(DataType::int32, words({field_name_size})));
    file_.write(element(DataType::int8, names));
}

void MatEncoder::end_struct()
{
    // Closes the innermost open structure, so one must be open. For a tag at 128 and a file of 528
    // bytes the size becomes 528 - 128 - 8 = 392.
    const int64_t start = open_structs_.back();
    open_structs_.pop_back();
    file_.write_at(start, tag(DataType::array, size_t(file_.size() - start) - tag_size));
}

void MatEncoder::begin_matrix(size_t rows)
{
    // Both tags are final here, unlike a structure's. Doubles fill whole 8-byte units, so no
    // padding has to follow the values.
    const size_t data_size = rows * sizeof(double);
    file_.write(array_start(ArrayClass::real, rows, 1, {}, tag_size + data_size));
    file_.write(tag(DataType::real, data_size));
}

void MatEncoder::add_value(double value)
{
    std::string bytes;
    append_le<double>(bytes, value);
    file_.write(bytes);
}

void MatEncoder::write_double(double value)
{
    begin_matrix(1);
    add_value(value);
}

void MatEncoder::write_char_array(const QString& text)
{
    // Each UTF-16 unit takes one column, so a character stored as a surrogate pair counts as two,
    // in line with text.size().
    std::string codes;
    for (const QChar character : text)
        append_le<uint16_t>(codes, uint16_t(character.unicode()));
    const std::string content = element(DataType::uint16, codes);
    file_.write(array_start(ArrayClass::character, 1, size_t(text.size()), {}, content.size()) + content);
}
