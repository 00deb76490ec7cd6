#pragma once

#include "script/machine/pcode.h"
#include "script/machine/script_context.h"

/// One call of a native: its arguments, numbered from 0 in the order of the declaration, and its result, which is 0
/// unless set.
///
///     machine.bind_natives(symbols, {
///         {"twice", [](ScriptCall& call) { call.return_int(2 * call.get_int(0)); }},
///         {"getName", [this](ScriptCall& call) { call.copy_text(0, name_, call.get_int(1)); }},
///     });
///
/// Arrays, strings, structs and `&variable` arrive as addresses. Their accessors stop at the end of the object (in
/// code compiled without `checked_arrays`, at the end of the data segment) and note the violation, which ends the
/// run with an error once the native has returned. So a native needs no checks of its own. Negative lengths count as 0.
class ScriptCall {
public:
    /// `cells` holds the result cell and then the arguments; `sized` says that they carry size words.
    ScriptCall(PCode& machine, ScriptContext& context, std::span<uint64_t> cells, bool sized);

    PCode& machine() const { return machine_; }
    ScriptContext& context() const { return context_; }

    /// Variable arguments included.
    int argument_count() const { return static_cast<int>(cells_.size()) - 1; }
    // An argument that was not given reads as 0.
    int32_t get_int(int index) const;
    double get_double(int index) const;
    uint32_t address(int index) const;

    /// All bytes of the object.
    std::span<uint8_t> bytes(int index) const;
    /// Its first `length` bytes, or as many as it has.
    std::span<uint8_t> bytes(int index, int64_t length);
    /// Exactly `size` bytes, or none if the object is smaller: for structs.
    std::span<uint8_t> record(int index, size_t size);

    /// The text up to its terminator. It points into script memory.
    std::string_view text(int index);
    /// The same, ending after `max_length` characters even without a terminator.
    std::string_view text(int index, int64_t max_length);
    /// Writes the text and a terminator, `offset` bytes into the array. A text that is cut off is still terminated.
    void set_text(int index, std::string_view text, size_t offset = 0);
    /// Writes exactly `limit` bytes: the text, cut off or filled up with zeros.
    void bounded_copy(int index, std::string_view text, int64_t limit);
    /// `bounded_copy`, and then a terminator at `limit`.
    void copy_text(int index, std::string_view text, int64_t limit);

    // An element of an array argument; element 0 is also the variable behind a reference.
    int32_t read_int(int index, size_t element = 0);
    double read_double(int index, size_t element = 0);
    void write_int(int index, int32_t value, size_t element = 0);
    void write_double(int index, double value, size_t element = 0);

    void return_int(int32_t value);
    void return_double(double value);

    /// For a native that works on `bytes(index)` and finds that it would have to leave them.
    void report_bounds_violation();
    /// Ends the run once the native has returned, without an error.
    void interrupt_run();
    /// The `machine_error` with which this call ends the run, or null.
    const char* ending_error() const { return ending_error_; }

private:
    uint64_t cell(int index) const;
    std::span<uint8_t> element_bytes(int index, size_t element, size_t size);

    PCode& machine_;
    ScriptContext& context_;
    std::span<uint64_t> cells_;
    bool sized_;
    const char* ending_error_ = nullptr;
};
