#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class CANdbClusterList;
class CANdbMessage;
class CANdbSignal;
class ScriptHostAttribute;
class ScriptStruct;
class ZelScriptRuntime;

/// How the script record of a bus, such as `CanMessage`, is made.
struct MessageRecordLayout {
    std::string_view name;
    std::function<void(ScriptStruct&)> add_members; ///< the payload, "data", comes last
    uint32_t data_size = 0;
    /// Gives a new variable of a message's struct its identifier and length.
    std::function<std::unique_ptr<ScriptHostAttribute>(const CANdbMessage&)> make_initializer;
    /// The raw value that a physical one is written as, or nothing to leave the payload alone. Unset: the nearest.
    std::function<std::optional<double>(const CANdbSignal&, double physical)> physical_to_raw = {};
};

/// Declares the record, and for each database message a struct "<record>_<message>". That has a further member for
/// each signal, whose `Raw` and `Phys` read and write the payload. The program points into the databases from then on.
void define_message_structs(ZelScriptRuntime& runtime, const MessageRecordLayout& layout,
                            const CANdbClusterList& databases);

/// The struct of a message, or null.
const ScriptStruct* find_message_struct(ZelScriptRuntime& runtime, std::string_view record_name,
                                        const CANdbMessage& message);
