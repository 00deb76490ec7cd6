// The compiler's messages and the declarations of signals and environment variables.

#include "interfaces/scripting/signal_if_compiler.h"

#include "base/utf8.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"

#include <algorithm>
#include <array>

namespace {

constexpr int max_message_length = 500;

template <class Value>
struct AttributeWord {
    std::string_view prefix;
    Value value;
};

constexpr std::array characteristic_words{
    AttributeWord<ZelSignalCharacteristic>{"digital", ZelSignalCharacteristic::digital},
    AttributeWord<ZelSignalCharacteristic>{"cont", ZelSignalCharacteristic::continuous},
    AttributeWord<ZelSignalCharacteristic>{"sampl", ZelSignalCharacteristic::sample},
};

constexpr std::array mode_words{
    AttributeWord<ZelSignalMode>{"polling", ZelSignalMode::polling},
    AttributeWord<ZelSignalMode>{"event", ZelSignalMode::event},
    AttributeWord<ZelSignalMode>{"cyclic1", ZelSignalMode::cyclic},
};

template <class Value, size_t Count>
std::optional<Value> value_of_word(const std::array<AttributeWord<Value>, Count>& words, std::string_view word)
{
    for (const auto& candidate : words) {
        if (word.starts_with(candidate.prefix))
            return candidate.value;
    }
    return std::nullopt;
}

bool occurs_in(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

EnvVarType env_var_type(int type_token)
{
    switch (type_token) {
    case T_DOUBLE: return EnvVarType::real;
    case T_STRING: return EnvVarType::text;
    default: return EnvVarType::integer;
    }
}

QString message_line(const QString& format, int line, const std::string& text)
{
    return format.arg(line).arg(QString::fromStdString(text).left(max_message_length));
}

} // namespace

ZelSignalIfCompiler::ZelSignalIfCompiler(ZelScriptRuntime& runtime)
    : owner_(runtime.owner()), host_(owner_.script_host())
{
    program = &runtime.program();
    symbols = &runtime.symbols();
    checked_arrays = true;
    optimize = true;
}

int ZelSignalIfCompiler::refuse(const QString& text)
{
    report_error(text.toStdString());
    return -1;
}

void ZelSignalIfCompiler::error(const std::string& text)
{
    owner_.log_text(message_line(tr("Error (line %1): %2\n"), line(), text));
}

void ZelSignalIfCompiler::warning(const std::string& text)
{
    owner_.log_text(message_line(tr("Warning (line %1): %2\n"), line(), text));
}

int ZelSignalIfCompiler::set_range(double minimum, double maximum)
{
    attributes_.minimum = std::min(minimum, maximum);
    attributes_.maximum = std::max(minimum, maximum);
    return 0;
}

int ZelSignalIfCompiler::set_attributes(int rate_ms, std::string_view type, std::string_view mode)
{
    if (occurs_in("digital,continuous,sample", mode) && occurs_in("polling,event,cyclic1", type))
        std::swap(type, mode);

    const auto characteristic = value_of_word(characteristic_words, type);
    if (!characteristic)
        return refuse(tr("Invalid signal type '%1'").arg(from_utf8(type)));
    const auto signal_mode = value_of_word(mode_words, mode);
    if (!signal_mode)
        return refuse(tr("Invalid signal mode '%1'").arg(from_utf8(mode)));

    attributes_.rate_ms = rate_ms;
    attributes_.characteristic = *characteristic;
    attributes_.mode = *signal_mode;
    return 0;
}

int ZelSignalIfCompiler::declare_io(std::string_view name, bool is_input, bool is_output, bool has_block)
{
    const QString signal_name = from_utf8(name);
    ZelSignalList& list = owner_.signal_list();
    ZelSignal* signal = list.find(signal_name);
    if (signal && signal->has_flag(ZelSignal::predefined))
        return refuse(tr("Signal '%1' is pre defined").arg(signal_name));
    if (signal && signal->is_defined())
        return refuse(tr("Signal '%1' is already defined").arg(signal_name));

    if (signal) {
        signal->set_flags(ZelSignal::changed);
    } else {
        signal = list.at(list.add(std::make_unique<ZelSignal>(signal_name)));
        signal->set_owner(&owner_);
        signal->set_flags(ZelSignal::created);
    }
    define_signal(*signal, is_input, is_output);
    if (signal->use_count() > 0 && owner_.notification())
        owner_.notification()->notify_signal_changed(owner_.name(), signal_name);

    const bool sends_its_values = signal->mode() == ZelSignalMode::event || signal->mode() == ZelSignalMode::cyclic;
    if (sends_its_values && signal->is_input() && define_signal_id(*signal, name) != 0)
        return -1;
    if (has_block)
        define_this("this_value_d");
    // A declaration without a block has no code; what is compiled next belongs to another hook.
    signal->set_function(has_block ? program->code_position() : 0);
    return 0;
}

void ZelSignalIfCompiler::define_signal(ZelSignal& signal, bool is_input, bool is_output) const
{
    signal.set_flags(ZelSignal::defined | ZelSignal::from_script);
    signal.clear_flags(ZelSignal::placeholder);
    signal.set_value_type(ZelSignalType::real);
    if (is_input)
        signal.set_direction(is_output ? ZelSignalDirection::input_output : ZelSignalDirection::input);
    else if (is_output)
        signal.set_direction(ZelSignalDirection::output);
    signal.set_rate(attributes_.rate_ms);
    signal.set_mode(attributes_.mode);
    signal.set_characteristic(attributes_.characteristic);
    signal.set_min(attributes_.minimum);
    signal.set_max(attributes_.maximum);
}

int ZelSignalIfCompiler::define_signal_id(const ZelSignal& signal, std::string_view name)
{
    if (symbols->lookup(name)) {
        return refuse(
            tr("Unable to reserve a symbolic id for signal '%1' -  symbol does already exist.").arg(signal.name()));
    }
    symbols->insert(std::make_unique<ScriptConstant>(name, signal.index()));
    return 0;
}

int ZelSignalIfCompiler::declare_envvar(int type_token, std::string_view name, bool is_extern)
{
    const auto [variable, conflict] =
        global_env_vars().declare(env_var_type(type_token), name, host_.source(), is_extern);
    if (conflict == ZelEnvVarList::Conflict::other_type)
        warning(tr("EnvVar '%1' already defined with different type.").arg(from_utf8(name)).toStdString());
    else if (conflict == ZelEnvVarList::Conflict::defined_twice)
        warning(tr("EnvVar '%1' defined twice (use 'extern' keyword).").arg(from_utf8(name)).toStdString());
    return variable->id();
}
