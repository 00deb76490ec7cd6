/*
 * Saves a writer's options to a configuration group and loads them back, the current kind of each
 * option choosing the typed call. On loading, the option's present value goes along as the
 * default, and the result returns to the writer through set_option().
 */
#include "logging/signals/output_configuration.h"

#include "config/config_group.h"
#include "logging/signals/output_writer.h"

namespace {

OutputOption::Value stored_value(const OutputOption& option, const PnxConfigGroup& group)
{
    switch (option.kind()) {
    case OutputOptionKind::integer: return group.read_int(option.name(), option.to_int());
    case OutputOptionKind::boolean: return group.read_bool(option.name(), option.to_bool());
    case OutputOptionKind::real: return group.read_double(option.name(), option.to_double());
    case OutputOptionKind::text: return group.read_string(option.name(), option.to_string());
    case OutputOptionKind::none: break;
    }
    // An option of kind none has no key; the empty value returned here leaves it none.
    return {};
}

} // namespace

void write_output_options(const OutputWriter& writer, PnxConfigGroup& group)
{
    for (const OutputOption& option : writer.options()) {
        switch (option.kind()) {
        case OutputOptionKind::integer: group.write_int(option.name(), option.to_int()); break;
        case OutputOptionKind::boolean: group.write_bool(option.name(), option.to_bool()); break;
        case OutputOptionKind::real: group.write_exact_double(option.name(), option.to_double()); break;
        case OutputOptionKind::text: group.write_string(option.name(), option.to_string()); break;
        case OutputOptionKind::none: break;
        }
    }
}

void read_output_options(OutputWriter& writer, const PnxConfigGroup& group)
{
    // set_option() replaces values in place and adds no options, so the loop may run over the same
    // deque.
    for (const OutputOption& option : writer.options())
        writer.set_option(option.name(), stored_value(option, group));
}
