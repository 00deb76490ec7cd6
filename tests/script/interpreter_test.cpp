// The machine on hand-made byte code: what no script can be made to do.

#include "script/machine/machine_errors.h"
#include "script/machine/script_call.h"
#include "script/machine/script_host_attribute.h"

#include <cmath>
#include <random>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// One item of a program: an opcode, a number to push, or an opcode with its operand.
struct WithOperand {
    // An item of this kind takes five bytes of code, the opcode and a four-byte word; this matters
    // wherever a test counts byte positions.
    Opcode opcode;
    uint32_t operand;
};
using Item = std::variant<Opcode, int, double, WithOperand>;

class Machine : public PCode {
public:
    explicit Machine(const std::vector<Item>& items = {})
    {
        // Global data takes addresses 0 to 15, and local storage follows at 16. The expected
        // addresses in the tests build on this.
        reserve_data(16);
        add(items);
    }

    // Appends to the code already there, so a test can extend a program, even after a run.
    void add(const std::vector<Item>& items)
    {
        for (const Item& item : items)
            std::visit([this](auto value) { add_item(value); }, item);
    }

    // Runs share one context, including a run started from inside another, so cells left on the
    // stack by one could reach the next.
    int run(int start = 0) { return PCode::run(context_, start); }
    void report_error(const std::string& text) override { errors.push_back(text); }

    std::vector<std::string> errors;

private:
    void add_item(Opcode opcode) { emit_byte(opcode); }
    void add_item(int value) { emit_push_int(value, true); }
    void add_item(double value) { emit_push_double(value, true); }
    void add_item(WithOperand item)
    {
        emit_byte(item.opcode);
        emit_word(item.operand);
    }

    ScriptContext context_;
};

TEST(Interpreter, ComputesAtTheEdgesOfTheRanges)
{
    // Operands are pushed left to right. Integer results wrap: 1 << 33 shifts by 33 - 32 = 1 and
    // gives 2, and 4294967301.9 is 2^32 + 5 and a fraction, so it becomes 5. NaN counts as true
    // but converts to 0. In the last two cases the jump target is a byte position: 5 is the
    // complement, turning 1 into -2, and 6 lies behind it and leaves 1.
    const std::pair<std::vector<Item>, int32_t> cases[] = {
        {{-7, 2, OP_I_DIV}, -3},
        {{-7, 2, OP_I_MOD}, -1},
        {{INT32_MIN, -1, OP_I_DIV}, INT32_MIN},
        {{INT32_MIN, -1, OP_I_MOD}, 0},
        {{INT32_MAX, 1, OP_I_ADD}, INT32_MIN},
        {{1, 33, OP_I_SHL}, 2},
        {{-8, 1, OP_I_SHR}, -4},
        {{-300, -200, OP_I_SUB}, -100},
        {{4294967301.9, OP_DOUBLE_TO_INT}, 5},
        {{1e300, OP_DOUBLE_TO_INT}, 0},
        {{std::nan(""), OP_DOUBLE_TO_INT}, 0},
        {{std::nan(""), OP_DUP, OP_D_EQ}, 0},
        {{std::nan(""), OP_DUP, OP_D_NE}, 1},
        {{std::nan(""), 1.0, OP_D_AND}, 1},
        {{-0.0, OP_D_STEP, OP_DOUBLE_TO_INT}, 1},
        {{-1e-300, OP_D_SIGN, OP_DOUBLE_TO_INT}, -1},
        {{2.0, 10.0, OP_D_POW, OP_DOUBLE_TO_INT}, 1024},
        {{255, 8, OP_STORE_BYTE, 8, OP_PRE_INC_BYTE}, 0},
        {{127, 8, OP_STORE_BYTE, 8, OP_PRE_INC_CHAR}, -128},
        {{1, 5, 0, OP_JUMP_POPPED_IF_ZERO, OP_I_COMPLEMENT, OP_NOP}, -2},
        {{1, 6, 0, OP_JUMP_POPPED_IF_ZERO, OP_I_COMPLEMENT, OP_NOP}, 1},
    };
    for (const auto& [items, expected] : cases) {
        SCOPED_TRACE(expected);
        Machine machine(items);
        // Pushes address 0 on top of the result and stores it there, since the stack cannot be
        // read after the run.
        machine.add({0, OP_STORE_INT});
        ASSERT_EQ(machine.run(), 0);
        EXPECT_EQ(machine.data_read_int(0), expected);
    }
}

TEST(Interpreter, CountsEveryInstructionOfARunAlsoInsideSequences)
{
    for (const int extra : {0, 1}) {
        Machine machine;
        // Five instructions per pass make cycle_limit - 5 for a limit that divides by five. Four
        // zero bytes, which count as one instruction each, and OP_END bring the total to exactly
        // the limit, which must still pass. One more zero byte must fail.
        for (int count = 0; count < PCode::cycle_limit / 5 - 1; ++count)
            machine.add({1, WithOperand{OP_LOAD_GLOBAL_INT, 0}, OP_I_ADD, WithOperand{OP_PUSH_GLOBAL_ADDRESS, 0},
                         OP_STORE_INT});
        machine.emit_zeros(static_cast<size_t>(4 + extra));
        machine.emit_byte(OP_END);

        // The result is 0 at the limit and -1 beyond it, with as many messages as there are extra
        // instructions.
        EXPECT_EQ(machine.run(), -extra);
        EXPECT_EQ(machine.errors, std::vector<std::string>(static_cast<size_t>(extra), machine_error::cycle_limit));
    }
}

TEST(Interpreter, EndsTheRunInsteadOfLeavingItsBuffers)
{
    constexpr int segment_end = 16 + PCode::local_storage_size;
    // The addresses miss by as little as possible: an int at segment_end - 3 has three bytes left
    // for its four, and a block of segment_end - 7 bytes from address 8 ends one byte too far. The
    // jump to 1 repeats OP_DUP until the stack is full. Attribute 4 is the number a first
    // add_attribute would hand out, but here none was added.
    const std::pair<std::vector<Item>, const char*> cases[] = {
        {{segment_end - 3, OP_LOAD_INT}, machine_error::data_address},
        {{1.0, -4, OP_STORE_DOUBLE}, machine_error::data_address},
        {{0, 8, WithOperand{OP_COPY_BLOCK, segment_end - 7}}, machine_error::data_address},
        {{1, OP_DUP, WithOperand{OP_JUMP, 1}}, machine_error::stack_limits},
        {{1, OP_I_ADD}, machine_error::stack_limits},
        {{1, OP_DROP_2}, machine_error::stack_limits},
        {{0, OP_GET_ARGUMENT}, machine_error::stack_limits},
        {{1, -5, OP_SET_RESULT}, machine_error::stack_limits},
        {{1000, OP_JUMP_POPPED}, machine_error::code_position},
        {{WithOperand{OP_JUMP, 2}}, machine_error::code_position},
        {{1, WithOperand{OP_SWITCH, 0}}, machine_error::code_position},
        {{OP_RETURN}, machine_error::return_from_hook},
        {{WithOperand{OP_SET_LOCAL_SIZE, 70000}}, machine_error::local_storage},
        {{0, 7, OP_CALL}, machine_error::unbound_function},
        {{0, WithOperand{OP_LOAD_INT_HOST, 4}}, machine_error::unknown_attribute},
    };
    for (const auto& [items, error] : cases) {
        SCOPED_TRACE(error);
        Machine machine(items);
        EXPECT_EQ(machine.run(), -1);
        EXPECT_THAT(machine.errors, ElementsAre(error));

        // Taken before OP_DROP is added, so the second run executes that one instruction. It has
        // to fail on an empty stack; success would mean that the first run left something behind.
        const int start = machine.code_position();
        machine.add({OP_DROP});
        EXPECT_EQ(machine.run(start), -1) << "the failed run left cells on the stack";
    }
}

TEST(Interpreter, SurvivesRandomCode)
{
    // The fixed seed gives the same programs on each test run, so a failure can be repeated. The
    // generator lives outside the loop to give the rounds different code.
    std::mt19937 random(1);
    for (int round = 0; round < 300; ++round) {
        Machine machine({1, 2, 3, 4, 8, 0.5, 1, 2, 3, 4});
        // Function 1 starts at position 0, so a random call can recurse into the whole program.
        machine.bind_function(1, 0);
        machine.bind_native(
            2, [](ScriptCall& call) { call.set_text(0, call.text(1)); }, 2, round % 2);
        // About a third of the bytes are forced to zero, which keeps many operands small enough to
        // be valid. The others reach one past last_opcode, so an unknown opcode is tried too.
        for (int count = 0; count < 40; ++count)
            machine.emit_byte(static_cast<uint8_t>(random() % 3 ? random() % (last_opcode + 2) : 0));
        const int result = machine.run();
        // A run may end either way, but a failed one must have reported a reason. Endless loops
        // end at the cycle limit.
        EXPECT_TRUE(result == 0 || !machine.errors.empty());
    }
}

TEST(Interpreter, HandsHostAccessesToTheAttribute)
{
    struct Recorder : ScriptHostAttribute {
        explicit Recorder(std::vector<std::string>& calls) : calls(calls) {}
        void note(const char* name, uint32_t address, uint32_t attribute, double value)
        {
            calls.push_back(QString("%1 %2 %3 %4").arg(name).arg(address).arg(attribute).arg(value).toStdString());
        }
        void action(PCode&, uint32_t address, uint32_t x) override { note("action", address, x, 0); }
        void store_int(PCode&, uint32_t address, uint32_t x, int32_t v) override { note("store_int", address, x, v); }
        void store_double(PCode&, uint32_t address, uint32_t x, double v) override
        {
            note("store_double", address, x, v);
        }
        int32_t load_int(PCode&, uint32_t address, ScriptAccess access, uint32_t x) override
        {
            // Notes the kind of access in place of a value. The expected texts show 0 for a plain
            // load, 2 for pre-increment and 3 for post-decrement.
            note("load_int", address, x, static_cast<int>(access));
            return -5;
        }
        double load_double(PCode&, uint32_t address, ScriptAccess access, uint32_t x) override
        {
            note("load_double", address, x, static_cast<int>(access));
            return 2.5;
        }
        std::vector<std::string>& calls;
    };

    // Declared before the machine, which owns the recorder, so the list outlives the recorder's
    // reference to it.
    std::vector<std::string> calls;
    Machine machine;
    const uint32_t raw = machine.add_attribute(std::make_unique<Recorder>(calls));
    const uint32_t physical = raw | ScriptHostAttribute::physical_flag;
    machine.add({WithOperand{OP_LOAD_LOCAL_INT_HOST, 2}});
    // This instruction has a second operand, the attribute, which follows the local offset. Offset
    // 2 becomes address 16 + 2 = 18.
    machine.emit_word(raw);
    machine.add({8, WithOperand{OP_STORE_INT_HOST, raw}, 3, WithOperand{OP_POST_DEC_DOUBLE_HOST, physical}, 9,
                 WithOperand{OP_STORE_DOUBLE_HOST, physical}, 1, WithOperand{OP_PRE_INC_INT_HOST, raw}, 12,
                 WithOperand{OP_HOST_ACTION, raw}});

    EXPECT_EQ(machine.run(), 0);
    // Loaded values travel on to the stores: the -5 from load_int arrives at address 8, and the
    // 2.5 from load_double at address 9. The physical accesses show attribute 5, which is 4 with
    // the flag set.
    EXPECT_THAT(calls, ElementsAre("load_int 18 4 0", "store_int 8 4 -5", "load_double 3 5 3", "store_double 9 5 2.5",
                                   "load_int 1 4 2", "action 12 4 0"));
}

TEST(Interpreter, ANativeMayStartAFurtherRun)
{
    // OP_END keeps the outer run from falling into the inner program behind it.
    Machine machine({40, 0, 1, OP_CALL, OP_I_ADD, 0, OP_STORE_INT, OP_END});
    const int inner = machine.code_position();
    // Stores one 7 at address 4 and leaves two on the stack. They must be gone when the outer run
    // adds 40 to the native's 2 + 0, or the sum would not be 42.
    machine.add({7, 7, 7, 4, OP_STORE_INT, OP_END});
    machine.bind_native(
        1, [&](ScriptCall& call) { call.return_int(2 + machine.run(inner)); }, 0);

    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(machine.data_read_int(0), 42);
    EXPECT_EQ(machine.data_read_int(4), 7);
    EXPECT_THAT(machine.errors, IsEmpty());

    // The native now restarts the program that calls it, so runs nest until the frames are used
    // up. The whole nest reports a single error.
    machine.bind_native(
        1, [&](ScriptCall&) { machine.run(); }, 0);
    machine.run();
    EXPECT_THAT(machine.errors, ElementsAre(machine_error::frame_limit));
}

} // namespace
