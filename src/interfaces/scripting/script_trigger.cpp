#include "interfaces/scripting/script_trigger.h"

#include "interfaces/global_accel.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_timer.h"
#include "script/machine/data_segment.h"

ScriptTrigger::ScriptTrigger(ScriptHost& host, uint32_t kind, std::string name, uint32_t address)
    : host_(host), kind_(kind), name_(std::move(name)), address_(address)
{
    if (kind == script_trigger_kind::key) {
        key_item_ = std::make_unique<ZelGlobalAccelItem>(&global_accel(), address);
        QObject::connect(key_item_.get(), &ZelGlobalAccelItem::activated, [this](uint32_t code) { activated(code); });
    } else if (kind == script_trigger_kind::timer) {
        timer_ = std::make_unique<ZelScriptTimer>(*this);
    }
}

ScriptTrigger::~ScriptTrigger() = default;

void ScriptTrigger::call_back() const
{
    // A copy, because the callback may replace itself.
    if (const Callback callback = callback_)
        callback(argument_);
}

void ScriptTrigger::activated(uint32_t argument)
{
    argument_ = static_cast<int32_t>(argument);
    queue();
}

void ScriptTrigger::queue()
{
    host_.queue_script_trigger(*this);
}

void ScriptTrigger::queue_with_record(uint32_t data_address, std::span<const uint8_t> record)
{
    {
        const std::scoped_lock lock(record_mutex_);
        record_.assign(record.begin(), record.end());
        record_address_ = data_address;
    }
    queue();
}

bool ScriptTrigger::deliver_record(DataSegment& memory) const
{
    const std::scoped_lock lock(record_mutex_);
    return !record_.empty() && memory.data_write_bytes(record_address_, record_);
}
