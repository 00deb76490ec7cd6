#include "interfaces/scripting/env_var.h"

#include "base/number_text.h"
#include "base/numeric.h"
#include "interfaces/scripting/script_trigger.h"

#include <algorithm>
#include <atomic>

namespace {

int32_t next_id()
{
    static std::atomic<int32_t> last_id = 0;
    return ++last_id;
}

} // namespace

ZelEnvVar::ZelEnvVar(EnvVarType type, std::string name) : type_(type), name_(std::move(name)), id_(next_id()) {}

int32_t ZelEnvVar::value_int() const
{
    const std::scoped_lock lock(mutex_);
    return text_ ? leading_int(*text_) : saturating_cast<int32_t>(number_);
}

double ZelEnvVar::value_double() const
{
    const std::scoped_lock lock(mutex_);
    return text_ ? leading_double(*text_) : number_;
}

std::optional<std::string> ZelEnvVar::value_string() const
{
    if (type_ == EnvVarType::integer)
        return std::to_string(value_int());
    if (type_ == EnvVarType::real)
        return fixed_text(value_double());
    const std::scoped_lock lock(mutex_);
    return text_;
}

void ZelEnvVar::set_value_int(int32_t value)
{
    if (type_ == EnvVarType::text)
        set_text(std::to_string(value));
    else
        set_number(value);
}

void ZelEnvVar::set_value_double(double value)
{
    if (type_ == EnvVarType::text)
        set_text(fixed_text(value));
    else
        set_number(value);
}

void ZelEnvVar::set_value_string(std::string_view text)
{
    if (type_ == EnvVarType::text)
        set_text(text);
    else
        set_number(type_ == EnvVarType::integer ? leading_int(text) : leading_double(text));
}

void ZelEnvVar::set_number(double value)
{
    const std::scoped_lock lock(mutex_);
    const bool changed = value != number_;
    number_ = type_ == EnvVarType::integer ? saturating_cast<int32_t>(value) : value;
    if (changed)
        notify_hooks();
}

void ZelEnvVar::set_text(std::string_view text)
{
    const std::scoped_lock lock(mutex_);
    text_ = text;
    notify_hooks();
}

// With the lock held, so that a hook that has been removed is never queued afterwards.
void ZelEnvVar::notify_hooks() const
{
    for (const Hook& hook : hooks_)
        hook.trigger->queue();
}

const ZelEnvVarSource* ZelEnvVar::defining_source() const
{
    const std::scoped_lock lock(mutex_);
    return defining_source_;
}

bool ZelEnvVar::define(const ZelEnvVarSource& source)
{
    const std::scoped_lock lock(mutex_);
    if (defining_source_)
        return false;
    defining_source_ = &source;
    return true;
}

void ZelEnvVar::add_source(const ZelEnvVarSource& source)
{
    const std::scoped_lock lock(mutex_);
    if (std::ranges::find(sources_, &source) == sources_.end())
        sources_.push_back(&source);
}

bool ZelEnvVar::remove_source(const ZelEnvVarSource& source)
{
    const std::scoped_lock lock(mutex_);
    std::erase_if(hooks_, [&](const Hook& hook) { return hook.source == &source; });
    if (defining_source_ == &source)
        defining_source_ = nullptr;
    return std::erase(sources_, &source) > 0;
}

bool ZelEnvVar::has_sources() const
{
    const std::scoped_lock lock(mutex_);
    return !sources_.empty();
}

void ZelEnvVar::add_hook(const ZelEnvVarSource& source, ScriptTrigger& trigger)
{
    add_source(source);
    const std::scoped_lock lock(mutex_);
    hooks_.push_back({&source, &trigger});
}

void ZelEnvVar::remove_hooks(const ScriptHost& host, uint32_t mask)
{
    const std::scoped_lock lock(mutex_);
    std::erase_if(
        hooks_, [&](const Hook& hook) { return &hook.trigger->host() == &host && (hook.trigger->kind() & mask) != 0; });
}
