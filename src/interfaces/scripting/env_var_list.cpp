#include "interfaces/scripting/env_var_list.h"

ZelEnvVarList::Declaration ZelEnvVarList::declare(EnvVarType type, std::string_view name, const ZelEnvVarSource& source,
                                                  bool external)
{
    const std::scoped_lock lock(mutex_);
    Pointer& variable = by_name_[std::string(name)];
    if (!variable) {
        variable = std::make_shared<ZelEnvVar>(type, std::string(name));
        by_id_.emplace(variable->id(), variable);
    }
    variable->add_source(source);

    const bool defined_twice = !external && !variable->define(source);
    if (variable->type() != type)
        return {variable, Conflict::other_type};
    return {variable, defined_twice ? Conflict::defined_twice : Conflict::none};
}

ZelEnvVarList::Pointer ZelEnvVarList::find(std::string_view name) const
{
    const std::shared_lock lock(mutex_);
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
}

ZelEnvVarList::Pointer ZelEnvVarList::find_by_id(int32_t id) const
{
    const std::shared_lock lock(mutex_);
    const auto found = by_id_.find(id);
    return found == by_id_.end() ? nullptr : found->second;
}

std::vector<ZelEnvVarList::Pointer> ZelEnvVarList::variables() const
{
    const std::shared_lock lock(mutex_);
    std::vector<Pointer> all;
    all.reserve(by_id_.size());
    for (const auto& [id, variable] : by_id_)
        all.push_back(variable);
    return all;
}

void ZelEnvVarList::release_source(const ZelEnvVarSource& source)
{
    const std::scoped_lock lock(mutex_);
    for (auto entry = by_id_.begin(); entry != by_id_.end();) {
        ZelEnvVar& variable = *entry->second;
        if (variable.remove_source(source) && !variable.has_sources()) {
            by_name_.erase(variable.name());
            entry = by_id_.erase(entry);
        } else {
            ++entry;
        }
    }
}

ZelEnvVarList& global_env_vars()
{
    static ZelEnvVarList list;
    return list;
}
