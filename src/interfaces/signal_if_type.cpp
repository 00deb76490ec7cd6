#include "interfaces/signal_if_type.h"

#include <algorithm>

namespace {

int call_if_set(const std::function<int()>& hook)
{
    return hook ? hook() : 0;
}

} // namespace

int ZelSignalIfType::call_global_init() const
{
    return call_if_set(global_init);
}

int ZelSignalIfType::call_global_exit() const
{
    return call_if_set(global_exit);
}

int ZelSignalIfType::call_enumerate() const
{
    return call_if_set(enumerate);
}

void ZelSignalIfType::call_list_hardware(HwUserNames& hardware) const
{
    if (list_hardware)
        list_hardware(hardware);
}

ZelSignalIfRegistry& ZelSignalIfRegistry::global()
{
    static ZelSignalIfRegistry registry;
    return registry;
}

void ZelSignalIfRegistry::append(ZelSignalIfType type)
{
    types_.push_back(std::move(type));
}

bool ZelSignalIfRegistry::set_settings_dialog(const QString& type_name, ZelSignalIfType::SettingsDialog dialog)
{
    const auto type = std::ranges::find(types_, type_name, &ZelSignalIfType::name);
    if (type == types_.end())
        return false;
    type->settings_dialog = std::move(dialog);
    return true;
}

const ZelSignalIfType* ZelSignalIfRegistry::find(const QString& type_name) const
{
    const auto type = std::ranges::find(types_, type_name, &ZelSignalIfType::name);
    return type == types_.end() ? nullptr : &*type;
}

void ZelSignalIfRegistry::call_global_init() const
{
    for (const auto& type : types_)
        type.call_global_init();
}

void ZelSignalIfRegistry::call_global_exit() const
{
    for (const auto& type : types_)
        type.call_global_exit();
}

void ZelSignalIfRegistry::call_enumerate() const
{
    for (const auto& type : types_)
        type.call_enumerate();
}

void ZelSignalIfRegistry::call_list_hardware(HwUserNames& hardware) const
{
    for (const auto& type : types_)
        type.call_list_hardware(hardware);
}
