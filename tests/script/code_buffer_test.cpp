/*
 * Checks the bytes that CodeBuffer produces for the script machine, first as they are emitted and
 * then after reduce() has replaced instruction sequences by shorter ones. Each test fills a fresh
 * buffer through the emit functions and compares its whole content, so a stray or lost byte
 * anywhere fails. Some expectations are plain numbers and so pin the encoding itself, while others
 * use opcode names and pin only the sequence.
 */
#include "script/machine/code_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a copy, so a snapshot taken before patch_jumps() or reduce() stays as it was and can
// serve as the expectation.
Bytes bytes_of(const CodeBuffer& code)
{
    return {code.code().begin(), code.code().end()};
}

void emit_all(CodeBuffer& code, std::initializer_list<Opcode> opcodes)
{
    for (const Opcode opcode : opcodes)
        code.emit_byte(opcode);
}

// Pushes the address of a global array followed by its size, the form in which the reducer tests
// hand arrays to reduce().
void emit_global_array(CodeBuffer& code, uint32_t address, uint32_t size)
{
    code.emit_push_address(address, false, true);
    code.emit_set_size(size, true);
}

TEST(CodeBuffer, PushesIntsInTheirShortestForm)
{
    // Small values take one byte, then come forms with one, two and four operand bytes, lowest
    // byte first. The 8-bit negative form holds the magnitude (-255 is 78, 255), the 16-bit one is
    // signed (-256 is 0, 255). 40000 exceeds a signed 16-bit value and needs all four bytes.
    const std::pair<int32_t, Bytes> cases[] = {
        {-1, {77}},
        {8, {76}},
        {5, {113, 5}},
        {-255, {78, 255}},
        {255, {113, 255}},
        {256, {79, 0, 1}},
        {-256, {79, 0, 255}},
        {40000, {1, 64, 156, 0, 0}},
        {INT32_MIN, {1, 0, 0, 0, 128}},
    };
    for (const auto& [value, expected] : cases) {
        CodeBuffer code;
        code.emit_push_int(value, true);
        EXPECT_EQ(bytes_of(code), expected) << value;
    }
}

TEST(CodeBuffer, SplitsLongDrops)
{
    CodeBuffer code;
    // One instruction drops at most 255, and 600 is 255 + 255 + 90.
    code.emit_drop(600, true);
    EXPECT_EQ(bytes_of(code), (Bytes{149, 255, 149, 255, 149, 90}));
}

TEST(CodeBuffer, EveryEmissionFollowsTheInsertPositionAndKeepsItsLine)
{
    CodeBuffer code;
    code.set_source_line(1);
    emit_all(code, {OP_DUP, OP_END});
    code.set_insert_position(1);
    code.set_source_line(2);
    code.emit_zeros(2);
    code.emit_byte(OP_LOAD_INT);
    // Changes the byte emitted last, turning OP_LOAD_INT into OP_LOAD_INT_HOST.
    code.or_code_byte(host_form_bit);
    code.emit_byte(OP_SWAP, 0);

    EXPECT_EQ(bytes_of(code), (Bytes{OP_SWAP, OP_DUP, 0, 0, OP_LOAD_INT_HOST, OP_END}));
    EXPECT_EQ(code.code_position(), 5);
    EXPECT_EQ(code.line_at(4), 2);
    EXPECT_EQ(code.line_at(5), 1);
}

TEST(CodeBuffer, ResolvesOnlyRealJumpsWithTheLabel)
{
    // Reads like a jump to label 7 but is placed as initializer data. Patching must step from
    // instruction to instruction, as a plain byte search would overwrite it.
    const Bytes lookalike{OP_JUMP_LABEL, 7, 0, 0, 0};
    CodeBuffer code;
    code.emit_byte(OP_INIT_GLOBAL);
    code.emit_word(0);
    code.emit_word(5);
    code.emit_data(lookalike);
    code.emit_byte(OP_POST_INC_DOUBLE_HOST);
    // An operand whose lowest bytes are again the jump opcode and a 7.
    code.emit_word(7 << 8 | OP_JUMP_LABEL);
    code.emit_byte(OP_NOP);
    code.emit_byte(OP_JUMP_LABEL);
    code.emit_word(8);
    // Taken before the only jump that may change; the jump to label 8 is already in it and must
    // stay.
    Bytes expected = bytes_of(code);
    code.emit_byte(OP_JUMP_IF_ZERO_LABEL);
    code.emit_word(7);

    // The target 300 is stored as 44, 1, 0, 0, since 1 * 256 + 44 = 300, and the opcode changes to
    // its form without a label.
    code.patch_jumps(0, 7, 300);

    expected.insert(expected.end(), {OP_JUMP_IF_ZERO, 44, 1, 0, 0});
    EXPECT_EQ(bytes_of(code), expected);
}

TEST(Reducer, ReplacesItsPatterns)
{
    // Some results follow from arithmetic: drops of 200 and 100 stay apart because 300 does not
    // fit one byte, 65536 * 65536 wraps to 0 in 32 bits, and the member at offset 4 of address 16
    // becomes address 20.
    const struct {
        const char* name;
        void (*build)(CodeBuffer&);
        Bytes expected;
    } cases[] = {
        {"drops", [](CodeBuffer& c) { c.emit_drop(2, true), c.emit_drop(3, true); }, {OP_DROP_5}},
        {"too many drops",
         [](CodeBuffer& c) { c.emit_drop(200, true), c.emit_drop(100, true); },
         {OP_DROP_N, 200, OP_DROP_N, 100}},
        {"negation",
         [](CodeBuffer& c) {
             // The swap makes this 0 - 7, which is the push of a negated 7.
             c.emit_push_int(7, true), c.emit_push_int(0, true), emit_all(c, {OP_SWAP, OP_I_SUB});
         },
         {OP_PUSH_NEGATED_8, 7}},
        {"product",
         [](CodeBuffer& c) { c.emit_push_int(65536, true), c.emit_push_int(65536, true), c.emit_byte(OP_I_MUL); },
         {OP_PUSH_0}},
        {"interrupted by an insertion",
         [](CodeBuffer& c) {
             // Each push is one byte, so position 1 lies between them. With the OP_NOP there the
             // operands are no longer adjacent and must not be folded to 6.
             c.emit_push_int(2, true), c.emit_push_int(3, true);
             c.emit_byte(OP_NOP, 1), c.emit_byte(OP_I_MUL);
         },
         {OP_PUSH_2, OP_NOP, OP_PUSH_3, OP_I_MUL}},
        {"global member",
         [](CodeBuffer& c) { c.emit_push_address(16, false, true), c.emit_push_int(4, true), c.emit_byte(OP_I_ADD); },
         {OP_PUSH_GLOBAL_ADDRESS_8, 20}},
        {"byte copy",
         [](CodeBuffer& c) {
             // Pushing the source first makes the swap needless, and the sizes go as well.
             emit_global_array(c, 16, 4), emit_global_array(c, 32, 8);
             emit_all(c, {OP_LOAD_BYTE, OP_SWAP, OP_STORE_BYTE});
         },
         {OP_PUSH_GLOBAL_ADDRESS_8, 32, OP_LOAD_BYTE, OP_PUSH_GLOBAL_ADDRESS_8, 16, OP_STORE_BYTE}},
        {"byte assignment",
         [](CodeBuffer& c) {
             emit_global_array(c, 16, 4), c.emit_push_int(3, true), emit_all(c, {OP_SWAP, OP_STORE_BYTE});
         },
         {OP_PUSH_3, OP_PUSH_GLOBAL_ADDRESS_8, 16, OP_STORE_BYTE}},
    };
    for (const auto& c : cases) {
        CodeBuffer code;
        c.build(code);
        code.reduce(true);
        EXPECT_EQ(bytes_of(code), c.expected) << c.name;
    }
}

TEST(Reducer, FoldsOnlyConstantIndexesInsideTheArray)
{
    // For four elements, 1 is inside, 4 is the first index past the end and -1 lies before the
    // start.
    for (const int32_t index : {1, 4, -1}) {
        SCOPED_TRACE(index);
        CodeBuffer code;
        emit_global_array(code, 16, 4);
        code.emit_push_int(index, true);
        code.emit_byte(OP_SIZE_CHK_I_ADD);
        const Bytes unfolded = bytes_of(code);

        const bool inside = index == 1;
        EXPECT_EQ(code.reduce(true) == CodeBuffer::IndexCheck::passed, inside);
        // Folding index 1 moves the address from 16 to 17 and leaves a size of 3. For the other
        // two the code must stay untouched, so that the check is still made at run time.
        EXPECT_EQ(bytes_of(code), (inside ? Bytes{19, 17, 140, 3} : unfolded));
    }
}

} // namespace
