// The dispatch loop: one label for each entry of instruction_sequences, each ending in its own indirect jump, which
// predicts far better than the single jump of a switch. Labels cannot be made by templates, hence the macros.

#include "script/machine/execution.h"

#pragma GCC diagnostic ignored "-Wpedantic"

// With a sanitizer's checks, one function made of all handlers takes minutes to compile and has a huge stack frame.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define INLINE_ALL_HANDLERS
#else
#define INLINE_ALL_HANDLERS [[gnu::flatten]]
#endif

// clang-format off
#define FOR_16_HANDLERS(DO, high) \
    DO(high##0) DO(high##1) DO(high##2) DO(high##3) DO(high##4) DO(high##5) DO(high##6) DO(high##7) \
    DO(high##8) DO(high##9) DO(high##a) DO(high##b) DO(high##c) DO(high##d) DO(high##e) DO(high##f)

#define FOR_ALL_HANDLERS(DO) \
    FOR_16_HANDLERS(DO, 0x0) FOR_16_HANDLERS(DO, 0x1) FOR_16_HANDLERS(DO, 0x2) FOR_16_HANDLERS(DO, 0x3) \
    FOR_16_HANDLERS(DO, 0x4) FOR_16_HANDLERS(DO, 0x5) FOR_16_HANDLERS(DO, 0x6) FOR_16_HANDLERS(DO, 0x7) \
    FOR_16_HANDLERS(DO, 0x8) FOR_16_HANDLERS(DO, 0x9) FOR_16_HANDLERS(DO, 0xa) FOR_16_HANDLERS(DO, 0xb) \
    FOR_16_HANDLERS(DO, 0xc) FOR_16_HANDLERS(DO, 0xd) FOR_16_HANDLERS(DO, 0xe) FOR_16_HANDLERS(DO, 0xf) \
    FOR_16_HANDLERS(DO, 0x10) FOR_16_HANDLERS(DO, 0x11) FOR_16_HANDLERS(DO, 0x12) FOR_16_HANDLERS(DO, 0x13)

#define HANDLER_ADDRESS(number) &&handler_##number,

#define HANDLER(number) \
    handler_##number: \
    if (!execution.run_sequence<number>()) \
        return execution.error(); \
    goto* handlers[execution.next_handler()];

INLINE_ALL_HANDLERS const char* Interpreter::execute(const Instruction* start)
{
    static const void* const handlers[] = {FOR_ALL_HANDLERS(HANDLER_ADDRESS)};
    static_assert(std::size(handlers) == InstructionSequenceTable::capacity);

    Execution execution(*this, start);
    goto* handlers[execution.next_handler()];
    FOR_ALL_HANDLERS(HANDLER)
}
// clang-format on
