#include "interfaces/scripting/script_runtime.h"

#include "interfaces/notification.h"
#include "interfaces/runtime_events.h"
#include "interfaces/runtime_host.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "interfaces/signal_if.h"
#include "platform/descriptor.h"

#include <array>

void ZelScriptProgram::report_error(const std::string& text)
{
    const QString prefix = owner_.display_name().isEmpty() ? QString() : owner_.display_name() + ": ";
    const QString place = QStringLiteral(" @%1, line %2\n").arg(current_position()).arg(current_line());
    owner_.log_text(prefix + QString::fromStdString(text).trimmed() + place);
    if (owner_.host())
        owner_.host()->post_event(std::make_unique<ZelStopMeasurementEvent>());
}

void ZelScriptProgram::output(std::string_view text)
{
    owner_.log_info_printf("%.*s", static_cast<int>(text.size()), text.data());
}

bool ZelScriptProgram::sleep(std::chrono::milliseconds time)
{
    // Until the thread starts, the stop request may still be that of the last measurement.
    if (serving_stop_request_ || !owner_.is_thread_running())
        return ScriptContext::sleep(time);

    constexpr std::chrono::milliseconds longest_wait = std::chrono::hours(24);
    for (; time.count() > 0 && !owner_.is_stopping(); time -= longest_wait)
        platform::wait_for_any(std::array{owner_.stop_handle()}, int(std::min(time, longest_wait).count()));
    return !owner_.is_stopping();
}

ZelScriptRuntime::ZelScriptRuntime(ZelSignalIf& owner) : owner_(owner), program_(owner) {}

int ZelScriptRuntime::add_definitions(std::string_view declarations, std::span<const ScriptNativeBinding> natives)
{
    ZelSignalIfCompiler compiler(*this);
    const bool has_pragma = declarations.find("__pragma_internal") != std::string_view::npos;
    const int result = compiler.parse_text((has_pragma ? "" : "__pragma_internal; ") + std::string(declarations));
    program_.bind_natives(symbols_, natives);
    return result;
}

int ZelScriptRuntime::add_definitions(std::string_view declarations, std::initializer_list<ScriptNativeBinding> natives)
{
    return add_definitions(declarations, std::span(natives.begin(), natives.size()));
}

std::optional<uint32_t> ZelScriptRuntime::address_of(std::string_view variable) const
{
    if (const auto* symbol = symbols_.find<ScriptVariable>(variable))
        return symbol->address;
    return std::nullopt;
}
