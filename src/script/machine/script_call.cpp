/*
 * Gives a native checked access to its arguments and its result cell. An address argument becomes
 * a span that ends with its object, and the readers and writers of script memory work within that
 * span. An access that does not fit is cut short or skipped and leaves an error in ending_error_,
 * so the native runs on to its end.
 */
#include "script/machine/script_call.h"

#include "base/byte_order.h"
#include "script/machine/cell.h"
#include "script/machine/machine_errors.h"

namespace {

size_t non_negative(int64_t length)
{
    return static_cast<size_t>(std::max<int64_t>(length, 0));
}

/// Fills `target` with the start of the text and then with zeros. The two may overlap.
void fill_with_text(std::span<uint8_t> target, std::string_view text)
{
    // The move comes before the fill, which could otherwise erase text that overlaps the target.
    // Empty views may hold a null pointer, hence the test.
    const size_t length = std::min(text.size(), target.size());
    if (length > 0)
        std::memmove(target.data(), text.data(), length);
    std::ranges::fill(target.subspan(length), 0);
}

} // namespace

ScriptCall::ScriptCall(PCode& machine, ScriptContext& context, std::span<uint64_t> cells, bool sized)
    : machine_(machine), context_(context), cells_(cells), sized_(sized)
{
}

// Cell 0 holds the result, so argument 0 lies in cell 1.
uint64_t ScriptCall::cell(int index) const
{
    return index >= 0 && index < argument_count() ? cells_[static_cast<size_t>(index) + 1] : 0;
}

int32_t ScriptCall::get_int(int index) const
{
    return cell_value<int32_t>(cell(index));
}

double ScriptCall::get_double(int index) const
{
    return cell_value<double>(cell(index));
}

uint32_t ScriptCall::address(int index) const
{
    return cell_address(cell(index));
}

std::span<uint8_t> ScriptCall::bytes(int index) const
{
    // Without size words the length is unknown, and SIZE_MAX leaves the end of the data segment as
    // the limit.
    return machine_.data_bytes_up_to(address(index), sized_ ? cell_size(cell(index)) : SIZE_MAX);
}

std::span<uint8_t> ScriptCall::bytes(int index, int64_t length)
{
    const auto all = bytes(index);
    if (non_negative(length) <= all.size())
        return all.first(non_negative(length));
    report_bounds_violation();
    return all;
}

std::span<uint8_t> ScriptCall::record(int index, size_t size)
{
    return element_bytes(index, 0, size);
}

std::span<uint8_t> ScriptCall::element_bytes(int index, size_t element, size_t size)
{
    const auto all = bytes(index);
    // Dividing avoids an overflow of element * size. In 10 bytes with elements of 4, 10 / 4 = 2
    // admits elements 0 and 1; element 2 would need bytes 8 to 11. A negative index converted to
    // size_t is huge and fails too.
    if (size == 0 || element < all.size() / size)
        return all.subspan(element * size, size);
    report_bounds_violation();
    return {};
}

std::string_view ScriptCall::text(int index)
{
    return text(index, INT64_MAX);
}

std::string_view ScriptCall::text(int index, int64_t max_length)
{
    const size_t size = bytes(index).size();
    const size_t limit = non_negative(max_length);
    const std::string_view found = machine_.data_read_text(address(index), std::min(size, limit));
    // The object ended before a terminator or the limit came. Eight bytes without a zero are a
    // violation for text(i), but not for text(i, 8).
    if (found.size() == size && size < limit)
        report_bounds_violation();
    return found;
}

void ScriptCall::set_text(int index, std::string_view text, size_t offset)
{
    const auto target = bytes(index, static_cast<int64_t>(offset + text.size() + 1));
    if (target.size() <= offset)
        return;
    fill_with_text(target.subspan(offset), text);
    // Matters for a text that is cut off: "hello" in an array of 4 bytes becomes "hel" and a zero.
    // Bytes behind the terminator keep their values.
    target.back() = 0;
}

void ScriptCall::bounded_copy(int index, std::string_view text, int64_t limit)
{
    fill_with_text(bytes(index, limit), text);
}

void ScriptCall::copy_text(int index, std::string_view text, int64_t limit)
{
    // With limit 3, "hello" takes 4 bytes, the last a zero. A negative limit leaves the target
    // empty.
    const auto target = bytes(index, limit + 1);
    fill_with_text(target, text);
    if (!target.empty())
        target.back() = 0;
}

int32_t ScriptCall::read_int(int index, size_t element)
{
    const auto source = element_bytes(index, element, sizeof(int32_t));
    return source.empty() ? 0 : load_le<int32_t>(source.data());
}

double ScriptCall::read_double(int index, size_t element)
{
    const auto source = element_bytes(index, element, sizeof(double));
    return source.empty() ? 0.0 : load_le<double>(source.data());
}

void ScriptCall::write_int(int index, int32_t value, size_t element)
{
    if (const auto target = element_bytes(index, element, sizeof value); !target.empty())
        store_le<decltype(value)>(target.data(), value);
}

void ScriptCall::write_double(int index, double value, size_t element)
{
    if (const auto target = element_bytes(index, element, sizeof value); !target.empty())
        store_le<decltype(value)>(target.data(), value);
}

void ScriptCall::return_int(int32_t value)
{
    cells_.front() = make_cell(value);
}

void ScriptCall::return_double(double value)
{
    cells_.front() = make_cell(value);
}

void ScriptCall::report_bounds_violation()
{
    // Replaces an interruption noted earlier, while interrupt_run keeps an error already set, so
    // the violation wins in either order.
    ending_error_ = machine_error::array_bounds;
}

void ScriptCall::interrupt_run()
{
    if (!ending_error_)
        ending_error_ = machine_error::interrupted;
}
