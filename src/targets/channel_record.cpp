/*
 * Gives a script's record hook its data: binding declares the struct type, reserves memory for it
 * in the data segment and fills the layout, and the write functions then store values at the
 * addresses in that layout. Binding therefore has to succeed before a write has any effect; with
 * no record address, or a member address of 0, the writers return without doing anything.
 */
#include "targets/channel_record.h"

#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "interfaces/signal_if.h"
#include "targets/targets_log.h"

namespace {

// The global that holds the record; the hook's `this` is another name for it.
constexpr auto record_variable = "this_channel_record";
constexpr uint32_t record_alignment = 8;

// Order and number matter: `write_channel_record_head` writes by position, not by name, so its
// array has to match this list.
constexpr const char* head_members[] = {"sequence", "timestamp_s", "timestamp_us", "timestamp_ms", "channels"};

} // namespace

int bind_channel_record_hook(ZelSignalIf& interface, std::string_view hook_name, ZelSignalIfCompiler* compiler,
                             ChannelRecordNames names, const DeviceChannels& channels, ChannelRecordLayout& layout)
{
    if (hook_name != names.hook)
        return -1;
    ZelScriptRuntime& runtime = interface.script_host().runtime();
    // The record exists once, under one global name, so a second hook is refused before anything
    // is declared.
    if (interface.script_host().find_script_trigger(0, script_trigger_kind::record))
        return compiler->refuse(ZelSignalIf::tr("There is an 'on %1' hook already").arg(names.hook));
    compiler->add_hook(script_trigger_kind::record, names.hook, 0);

    auto record = std::make_unique<ScriptStruct>(names.struct_type);
    for (const char* member : head_members)
        record->add_member(member, ScriptType::Int);
    // Member offsets first; the addresses follow once the record has its place.
    std::array<uint32_t, device_channel_count> offsets{};
    for (int i = 0; i < device_channel_count; ++i) {
        const DeviceChannel& channel = channels[i];
        if (!channel.active)
            continue;
        // The size before a member is added is that member's offset. The head's five ints take 20
        // bytes, so the first active input gets 20 and the second 28.
        const uint32_t offset = record->size();
        if (record->add_member(channel.name.toStdString(), ScriptType::Double) == 0)
            offsets[i] = offset;
    }
    // The size is final only after the last member has been added, so the reservation cannot come
    // earlier.
    const auto address = runtime.program().reserve_lasting_data(record->size(), record_alignment);
    if (!address)
        return compiler->refuse(ZelSignalIf::tr("There is no room for the record of 'on %1'").arg(names.hook));
    layout = {};
    layout.address = *address;
    for (int i = 0; i < device_channel_count; ++i) {
        // 0 can mean "no member" because the head lies there; no value has an offset below 20.
        if (offsets[i] == 0)
            continue;
        layout.member_addresses[i] = *address + offsets[i];
        qCDebug(targets_log, "SIMREC Component address: %s, %u", qUtf8Printable(channels[i].name),
                layout.member_addresses[i]);
    }
    // `record` is empty after the move, so the variable and `this` take the type from the returned
    // pointer.
    const ScriptStruct* type = runtime.symbols().insert(std::move(record));
    auto variable = std::make_unique<ScriptVariable>(record_variable, ScriptType::Struct, type);
    variable->address = *address;
    runtime.symbols().insert(std::move(variable));
    compiler->define_this(record_variable, type);
    return 0;
}

void write_channel_record_head(ZelSignalIf& interface, const ChannelRecordLayout& layout, uint32_t sequence,
                               int32_t seconds, int32_t microseconds, int channel_count)
{
    if (!layout.address)
        return;
    PCode& program = interface.script_host().runtime().program();
    // In the order of `head_members`, four bytes apart: `channel_count`, at index 4, goes to
    // address + 16. `timestamp_ms` is written as 0. The script's int is signed, so a sequence of
    // 4294967295 reads as -1.
    const int32_t head[] = {static_cast<int32_t>(sequence), seconds, microseconds, 0, channel_count};
    for (std::size_t i = 0; i < std::size(head); ++i)
        program.data_write_int(*layout.address + 4 * static_cast<uint32_t>(i), head[i]);
}

void write_channel_value(ZelSignalIf& interface, uint32_t member_address, double value)
{
    if (member_address != 0)
        interface.script_host().runtime().program().data_write_double(member_address, value);
}
