#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScriptHost;
class ScriptTrigger;
class ZelEnvVarSource;

enum class EnvVarType { integer = 1, real = 2, text = 3 };

/// A named value that all scripts and plug-ins share. Any thread may use it.
///
/// Each accessor converts to or from the variable's type. A changed number, and every text that is set, queues the
/// variable's hooks on their interfaces.
class ZelEnvVar {
public:
    /// Takes an id that no other variable of this program run has.
    ZelEnvVar(EnvVarType type, std::string name);

    EnvVarType type() const { return type_; }
    const std::string& name() const { return name_; }
    int32_t id() const { return id_; }

    int32_t value_int() const;
    double value_double() const;
    /// Nothing for a text variable that was never set.
    std::optional<std::string> value_string() const;

    void set_value_int(int32_t value);
    void set_value_double(double value);
    void set_value_string(std::string_view text);

    /// Null while only external declarations use the variable.
    const ZelEnvVarSource* defining_source() const;
    /// Makes `source` the definer, unless there is one already: then it answers false.
    bool define(const ZelEnvVarSource& source);
    void add_source(const ZelEnvVarSource& source);
    /// Drops the source and its hooks; false when it did not use the variable.
    bool remove_source(const ZelEnvVarSource& source);
    bool has_sources() const;

    /// Also adds the source. The hook stays until the source or the trigger goes.
    void add_hook(const ZelEnvVarSource& source, ScriptTrigger& trigger);
    /// Drops the hooks of one interface whose kind shares a bit with the mask.
    void remove_hooks(const ScriptHost& host, uint32_t mask);

private:
    struct Hook {
        const ZelEnvVarSource* source;
        ScriptTrigger* trigger;
    };

    void set_number(double value);
    void set_text(std::string_view text);
    void notify_hooks() const;

    const EnvVarType type_;
    const std::string name_;
    const int32_t id_;

    mutable std::mutex mutex_;
    double number_ = 0; ///< Holds every 32-bit integer exactly.
    std::optional<std::string> text_;
    const ZelEnvVarSource* defining_source_ = nullptr;
    std::vector<const ZelEnvVarSource*> sources_;
    std::vector<Hook> hooks_;
};
