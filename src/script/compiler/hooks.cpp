#include "script/compiler/hooks.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"

#include <algorithm>
#include <limits>

namespace script {

namespace {

void require_accepted(int answer, std::string_view keywords)
{
    if (answer != 0)
        fail("Invalid '", keywords, "' hook detected");
}

int32_t milliseconds(int32_t rate, std::string_view unit)
{
    constexpr int32_t thousand = 1000;
    constexpr int32_t most_seconds = std::numeric_limits<int32_t>::max() / thousand;
    if (unit == "us")
        return rate / thousand;
    if (unit == "s")
        return std::clamp(rate, -most_seconds, most_seconds) * thousand;
    return rate;
}

} // namespace

void Hooks::begin_variables()
{
    host_.hook_detected("variables"); // hosts need not know this one
    in_variables_ = true;
}

void Hooks::begin_on(std::string_view name)
{
    require_accepted(host_.hook_detected(name), joined("on ", name));
}

void Hooks::begin(std::string_view name)
{
    require_accepted(host_.hook_detected(name), name);
}

void Hooks::begin_input(std::string_view signal_name)
{
    require_accepted(host_.declare_io(signal_name, true, false, true), "input");
}

void Hooks::begin_output(std::string_view keywords, std::string_view signal_name)
{
    require_accepted(host_.declare_io(signal_name, false, true, true), keywords);
}

void Hooks::end()
{
    emitter_.emit_op(OP_END);
    in_variables_ = false;
}

void Hooks::set_attributes(int32_t rate, std::string_view unit, std::string_view type, std::string_view mode)
{
    if (host_.set_attributes(milliseconds(rate, unit), type, mode) != 0)
        throw CompileError{};
}

void Hooks::declare_signal(std::string_view name)
{
    if (host_.declare_io(name, true, false, false) != 0)
        fail("Invalid 'signal' definition detected");
}

} // namespace script
