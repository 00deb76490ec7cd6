#include "can/script/message_structs.h"

#include "base/numeric.h"
#include "interfaces/scripting/script_runtime.h"
#include "netdb/cluster_list.h"
#include "script/machine/script_host_attribute.h"

namespace {

/// Stands behind a signal member, which lies right after the payload.
class SignalAttribute final : public ScriptHostAttribute {
public:
    SignalAttribute(const CANdbSignal& signal, const MessageRecordLayout& layout)
        : signal_(signal), data_size_(layout.data_size), physical_to_raw_(layout.physical_to_raw)
    {
    }

    void store_int(PCode& machine, uint32_t address, uint32_t attribute, int32_t value) override
    {
        store_double(machine, address, attribute, value);
    }

    void store_double(PCode& machine, uint32_t address, uint32_t attribute, double value) override
    {
        const std::span<uint8_t> data = payload(machine, address);
        if (!is_physical(attribute)) {
            signal_.encode_double(data.data(), data.size(), value);
        } else if (!physical_to_raw_) {
            signal_.encode_double(data.data(), data.size(), signal_.to_raw(value));
        } else if (const std::optional<double> raw = physical_to_raw_(signal_, value)) {
            signal_.encode_double(data.data(), data.size(), *raw);
        }
    }

    int32_t load_int(PCode& machine, uint32_t address, ScriptAccess access, uint32_t attribute) override
    {
        const CANdbRawValue raw = load(payload(machine, address), access);
        if (is_physical(attribute))
            return saturating_cast<int32_t>(signal_.to_physical(raw.real));
        return raw.is_real ? saturating_cast<int32_t>(raw.real) : int32_t(raw.integer);
    }

    double load_double(PCode& machine, uint32_t address, ScriptAccess access, uint32_t attribute) override
    {
        const double raw = load(payload(machine, address), access).real;
        return is_physical(attribute) ? signal_.to_physical(raw) : raw;
    }

private:
    static bool is_physical(uint32_t attribute) { return (attribute & physical_flag) != 0; }

    std::span<uint8_t> payload(PCode& machine, uint32_t address) const
    {
        return machine.data_bytes(address - data_size_, data_size_);
    }

    /// An increment or decrement moves by one raw unit, also that of the physical value.
    CANdbRawValue load(std::span<uint8_t> data, ScriptAccess access) const
    {
        CANdbRawValue value;
        signal_.extract(data.data(), data.size(), value);
        if (access == ScriptAccess::read)
            return value;

        const int step = access == ScriptAccess::pre_increment || access == ScriptAccess::post_increment ? 1 : -1;
        if (value.is_real)
            signal_.encode_double(data.data(), data.size(), value.real + step);
        else
            signal_.encode_int(data.data(), data.size(), int64_t(uint64_t(value.integer) + uint64_t(step)));
        if (access == ScriptAccess::pre_increment || access == ScriptAccess::pre_decrement)
            signal_.extract(data.data(), data.size(), value);
        return value;
    }

    const CANdbSignal& signal_;
    const uint32_t data_size_;
    const std::function<std::optional<double>(const CANdbSignal&, double)> physical_to_raw_;
};

/// Blocks share their memory, so a new record would otherwise be sent with the flags and data that another left there.
class RecordClearer final : public ScriptHostAttribute {
public:
    explicit RecordClearer(uint32_t size) : size_(size) {}

    void action(PCode& machine, uint32_t address, uint32_t /*attribute*/) override
    {
        std::ranges::fill(machine.data_bytes(address, size_), 0);
    }

private:
    const uint32_t size_;
};

const ScriptStruct* define_signal_struct(ScriptSymbolTable& symbols, std::string_view name, ScriptType raw_type)
{
    auto type = std::make_unique<ScriptStruct>(name);
    type->add_overlay_member("Raw", raw_type, 0);
    type->add_overlay_member("Phys", ScriptType::Double, ScriptHostAttribute::physical_flag);
    return symbols.insert(std::move(type));
}

std::string struct_name(std::string_view record_name, const CANdbMessage& message)
{
    return std::string(record_name) + '_' + message.name();
}

} // namespace

void define_message_structs(ZelScriptRuntime& runtime, const MessageRecordLayout& layout,
                            const CANdbClusterList& databases)
{
    ScriptSymbolTable& symbols = runtime.symbols();
    PCode& program = runtime.program();
    const ScriptStruct* integer_signal = define_signal_struct(symbols, "structCandbSignalInt", ScriptType::Int);
    const ScriptStruct* real_signal = define_signal_struct(symbols, "structCandbSignalFloat", ScriptType::Double);
    ScriptStruct& record = *symbols.insert(std::make_unique<ScriptStruct>(layout.name));
    layout.add_members(record);
    record.attribute = program.add_attribute(std::make_unique<RecordClearer>(record.size()));

    for (const CANdbMessage* message : databases.messages()) {
        // Of two messages with one name the first counts, as in every search.
        if (find_message_struct(runtime, layout.name, *message))
            continue;
        ScriptStruct& type = *symbols.insert(std::make_unique<ScriptStruct>(struct_name(layout.name, *message)));
        type.attribute = program.add_attribute(layout.make_initializer(*message));
        layout.add_members(type);
        for (const auto& signal : message->signal_list()) {
            const uint32_t handle = program.add_attribute(std::make_unique<SignalAttribute>(*signal, layout));
            type.add_overlay_struct_member(signal->name(), signal->is_real() ? real_signal : integer_signal, handle);
        }
    }
}

const ScriptStruct* find_message_struct(ZelScriptRuntime& runtime, std::string_view record_name,
                                        const CANdbMessage& message)
{
    return runtime.symbols().find<ScriptStruct>(struct_name(record_name, message));
}
