#pragma once

#include "diag/masters/ecu_master.h"

#include <algorithm>
#include <cstdint>
#include <span>

/// One result code of a protocol's commands: its name in the trace and the `ecu_status` that it gives.
struct MasterResult {
    int result;
    const char* name;
    int status;
};

/// A code that the table does not know reads "<UNKNOWN>" and is a refusal, never a success.
inline const char* master_result_name(std::span<const MasterResult> table, int result)
{
    const auto found = std::ranges::find(table, result, &MasterResult::result);
    return found == table.end() ? "<UNKNOWN>" : found->name;
}

inline int master_result_status(std::span<const MasterResult> table, int result)
{
    const auto found = std::ranges::find(table, result, &MasterResult::result);
    return found == table.end() ? ecu_status::protocol_error : found->status;
}

/// The name of a command code in the trace.
struct CodeName {
    uint8_t code;
    const char* name;
};

/// A code that the table does not know reads "<UNKONWN>", as the traces have always spelt it.
inline const char* master_code_name(std::span<const CodeName> table, uint8_t code)
{
    const auto found = std::ranges::find(table, code, &CodeName::code);
    return found == table.end() ? "<UNKONWN>" : found->name;
}
