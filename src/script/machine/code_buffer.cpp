#include "script/machine/code_buffer.h"

#include "base/byte_order.h"
#include "script/machine/constant_forms.h"

#include <utility>

namespace {

constexpr int max_byte = UINT8_MAX;

/// The bytes of an operand, low byte first.
class OperandBytes {
public:
    OperandBytes(uint64_t value, int count) : count_(static_cast<size_t>(std::clamp<int>(count, 0, sizeof value)))
    {
        store_le<uint64_t>(bytes_.data(), value);
    }

    operator std::span<const uint8_t>() const { return {bytes_.data(), count_}; }

private:
    std::array<uint8_t, sizeof(uint64_t)> bytes_;
    size_t count_;
};

} // namespace

void CodeBuffer::set_insert_position(int position)
{
    insert_position_ = position >= 0 && position < code_length() ? position : no_position;
}

int CodeBuffer::line_at(int position) const
{
    return position >= 0 && position < code_length() ? lines_[static_cast<size_t>(position)] : 0;
}

bool CodeBuffer::appends(int position) const
{
    return position < 0 ? insert_position_ == no_position : position >= code_length();
}

void CodeBuffer::write(std::span<const uint8_t> bytes, int position)
{
    if (bytes.empty())
        return;
    if (!appends(position))
        window_.clear();

    const int at = position < 0 ? code_position() : std::min(position, code_length());
    const int size = static_cast<int>(bytes.size());
    code_.insert(code_.begin() + at, bytes.begin(), bytes.end());
    lines_.insert(lines_.begin() + at, bytes.size(), source_line_);
    if (at <= insert_position_)
        insert_position_ += size;
    last_emitted_ = at + size - 1;
    ++revision_;
}

void CodeBuffer::record_logical(uint8_t kind, int32_t operand, int position)
{
    if (appends(position))
        window_.record({code_length(), kind, operand});
}

void CodeBuffer::write_instruction(Opcode opcode, uint64_t operand, int operand_size)
{
    write(OperandBytes(opcode, 1), no_position);
    write(OperandBytes(operand, operand_size), no_position);
}

void CodeBuffer::emit_byte(uint8_t opcode, int position)
{
    record_logical(opcode, opcode == OP_DROP ? 1 : 0, position);
    write(OperandBytes(opcode, 1), position);
}

void CodeBuffer::emit_word(uint32_t value, int position)
{
    emit_bytes(value, sizeof value, position);
}

void CodeBuffer::emit_bytes(uint32_t value, int count, int position)
{
    if (appends(position))
        window_[0].operand = static_cast<int32_t>(value);
    write(OperandBytes(value, count), position);
}

void CodeBuffer::emit_data(std::span<const uint8_t> bytes, int position)
{
    write(bytes, position);
}

void CodeBuffer::emit_zeros(size_t count, int position)
{
    write(std::vector<uint8_t>(count), position);
}

void CodeBuffer::emit_push_int(int32_t value, bool short_forms)
{
    record_logical(OP_PUSH_INT, value);
    const auto bits = static_cast<uint32_t>(value);
    const auto form = std::ranges::find(constant_forms, value, &ConstantForm::value);
    if (!short_forms || !std::in_range<int16_t>(value))
        write_instruction(OP_PUSH_INT, bits, 4);
    else if (form != constant_forms.end())
        write_instruction(form->opcode);
    else if (std::in_range<uint8_t>(value))
        write_instruction(OP_PUSH_INT_8, bits, 1);
    else if (std::in_range<uint8_t>(-value))
        write_instruction(OP_PUSH_NEGATED_8, -bits, 1);
    else
        write_instruction(OP_PUSH_INT_16, bits, 2);
}

void CodeBuffer::emit_push_double(double value, bool short_forms)
{
    record_logical(OP_PUSH_DOUBLE, 0);
    const auto bits = std::bit_cast<uint64_t>(value);
    if (short_forms && bits == 0)
        write_instruction(OP_PUSH_DOUBLE_0);
    else if (short_forms && value == 1.0)
        write_instruction(OP_PUSH_DOUBLE_1);
    else
        write_instruction(OP_PUSH_DOUBLE, bits, sizeof bits);
}

void CodeBuffer::emit_push_address(uint32_t address, bool local, bool short_forms)
{
    const Opcode long_form = local ? OP_PUSH_LOCAL_ADDRESS : OP_PUSH_GLOBAL_ADDRESS;
    record_logical(long_form, static_cast<int32_t>(address));
    if (short_forms && address <= max_byte)
        write_instruction(local ? OP_PUSH_LOCAL_ADDRESS_8 : OP_PUSH_GLOBAL_ADDRESS_8, address, 1);
    else
        write_instruction(long_form, address, 4);
}

void CodeBuffer::emit_set_size(uint32_t size, bool short_forms)
{
    record_logical(OP_SET_SIZE, static_cast<int32_t>(size));
    if (short_forms && size <= max_byte)
        write_instruction(OP_SET_SIZE_8, size, 1);
    else
        write_instruction(OP_SET_SIZE, size, 4);
}

void CodeBuffer::emit_drop(int count, bool short_forms)
{
    constexpr std::array one_byte_forms{OP_DROP, OP_DROP_2, OP_DROP_3, OP_DROP_4, OP_DROP_5};

    if (count <= 0)
        return;
    record_logical(OP_DROP, count);
    if (!short_forms) {
        write(std::vector<uint8_t>(static_cast<size_t>(count), OP_DROP), no_position);
    } else if (count <= std::ssize(one_byte_forms)) {
        write_instruction(one_byte_forms[static_cast<size_t>(count - 1)]);
    } else {
        for (int rest = count; rest > 0; rest -= max_byte)
            write_instruction(OP_DROP_N, static_cast<uint64_t>(std::min(rest, max_byte)), 1);
    }
}

void CodeBuffer::overwrite(std::span<const uint8_t> bytes, int position)
{
    if (position < 0 || static_cast<size_t>(position) + bytes.size() > code_.size())
        return;
    std::ranges::copy(bytes, code_.begin() + position);
    ++revision_;
}

void CodeBuffer::patch_word(uint32_t value, int position)
{
    patch_bytes(value, sizeof value, position);
}

void CodeBuffer::patch_bytes(uint32_t value, int count, int position)
{
    overwrite(OperandBytes(value, count), position);
}

void CodeBuffer::or_code_byte(uint8_t bits, int position)
{
    const int at = position < 0 ? last_emitted_ : position;
    if (at < 0 || at >= code_length())
        return;
    patch_bytes(code_[static_cast<size_t>(at)] | bits, 1, at);
    window_.clear();
}

void CodeBuffer::patch_jumps(int from, uint32_t label, int target)
{
    constexpr uint8_t label_form_bit = 1;

    // No pattern of the reducer may span a jump target.
    window_.clear();
    auto rest = std::span(code_).subspan(static_cast<size_t>(std::clamp(from, 0, code_length())));
    while (!rest.empty()) {
        const size_t length = instruction_length(rest);
        if (length > rest.size())
            break;
        uint8_t& opcode = rest.front();
        const bool unresolved =
            opcode == OP_JUMP_LABEL || opcode == OP_JUMP_IF_ZERO_LABEL || opcode == OP_JUMP_IF_NOT_ZERO_LABEL;
        if (unresolved && load_le<uint32_t>(&rest[1]) == label) {
            opcode ^= label_form_bit;
            store_le<int32_t>(&rest[1], target);
        }
        rest = rest.subspan(length);
    }
    ++revision_;
}
