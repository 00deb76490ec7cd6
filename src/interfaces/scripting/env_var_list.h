#pragma once

#include "interfaces/scripting/env_var.h"

#include <map>
#include <memory>
#include <shared_mutex>

/// The environment variables of the program. A variable lives while a source uses it. Any thread may use the list.
class ZelEnvVarList {
public:
    using Pointer = std::shared_ptr<ZelEnvVar>;

    enum class Conflict { none, other_type, defined_twice };

    struct Declaration {
        Pointer variable;
        Conflict conflict = Conflict::none;
    };

    /// Creates the variable unless it exists, and adds `source` to its users. An external declaration does not define
    /// it. After a conflict the variable keeps its type and its definer.
    Declaration declare(EnvVarType type, std::string_view name, const ZelEnvVarSource& source, bool external);

    Pointer find(std::string_view name) const;
    Pointer find_by_id(int32_t id) const;
    /// In order of creation.
    std::vector<Pointer> variables() const;

    /// Takes the source and its hooks from every variable, and drops the variables that it was the last to use.
    void release_source(const ZelEnvVarSource& source);

private:
    mutable std::shared_mutex mutex_;
    std::map<int32_t, Pointer> by_id_;
    std::map<std::string, Pointer, std::less<>> by_name_;
};

ZelEnvVarList& global_env_vars();
