/*
 * Names the errors that can end a run, each as a pointer to its text, with null left to mean that
 * there was none. The pointers are separate in each translation unit, so code that tells errors
 * apart has to compare the text.
 */
#pragma once

/// The texts that `PCode::report_error` receives.
namespace machine_error {

// Each reported text brings its own line end, since report_error prints it without adding one.
constexpr const char* array_bounds = "OP_SIZE_CHK_I_ADD: Array bounds violated\n";
constexpr const char* cycle_limit = "Error: Too many cylces in script interpreter - aborted execution.\n";
// Also the result when a native starts a further run and no frame is left for it.
constexpr const char* frame_limit = "Error: Too many function calls in script interpreter\n";
constexpr const char* division_by_zero = "Error: Division by zero in script interpreter\n";
constexpr const char* data_address = "Error: Invalid data address in script interpreter\n";
constexpr const char* code_position = "Error: Invalid code position in script interpreter\n";
constexpr const char* stack_limits = "Error: Stack overflow or underflow in script interpreter\n";
constexpr const char* local_storage = "Error: Too much local data in script interpreter\n";
constexpr const char* return_from_hook = "Error: Return outside a function in script interpreter\n";
constexpr const char* unbound_function = "Error: Call of an undefined function in script interpreter\n";
constexpr const char* unknown_attribute = "Error: Invalid host attribute in script interpreter\n";
constexpr const char* out_of_memory = "Error: Out of memory in script interpreter\n";

/// Ends a run without a report.
constexpr const char* interrupted = "";

} // namespace machine_error
