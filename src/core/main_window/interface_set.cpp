/*
 * Creates, owns and deletes the interfaces, announcing each removal, and reloads their files with
 * the System interface last, because that one looks at what the others offer.
 */
#include "core/main_window/interface_set.h"

#include "interfaces/signal_if.h"
#include "interfaces/system/system_if.h"

#include <algorithm>

ZelInterfaceSet::ZelInterfaceSet(ZelRuntimeHost& host) : notification_(&host) {}

ZelInterfaceSet::~ZelInterfaceSet()
{
    clear();
}

ZelSignalIf* ZelInterfaceSet::create(const QString& type_name, const PnxConfigGroup* group)
{
    if (is_full())
        return nullptr;
    auto interface = ZelSignalIf::create(type_name, group, notification_.host(), &notification_);
    if (!interface)
        return nullptr;
    // The interface itself does not move when the vector grows, so the pointer stays valid until
    // remove().
    return interfaces_.emplace_back(std::move(interface)).get();
}

// The interface must belong to this set. It is announced while still alive and listed, and the
// reference is dead on return.
void ZelInterfaceSet::remove(const ZelSignalIf& interface)
{
    notification_.emit_interface_removed(interface.name());
    const auto position = std::ranges::find(interfaces_, &interface, &std::unique_ptr<ZelSignalIf>::get);
    // Its destructor may send notifications, whose receivers look at this list.
    const std::unique_ptr<ZelSignalIf> removed = std::move(*position);
    interfaces_.erase(position);
}

void ZelInterfaceSet::clear()
{
    while (!interfaces_.empty())
        remove(*interfaces_.front());
}

bool ZelInterfaceSet::any_active() const
{
    return std::ranges::any_of(interfaces_, &ZelSignalIf::is_active);
}

bool ZelInterfaceSet::can_compile() const
{
    return std::ranges::any_of(interfaces_,
                               [](const auto& owned) { return owned->is_active() && owned->has_source_files(); });
}

bool ZelInterfaceSet::reload_files()
{
    const bool others_reloaded = std::ranges::all_of(interfaces_, [](const auto& interface) {
        return !interface->is_active() || interface.get() == ZelSystemIf::first() || interface->reload_files() == 0;
    });
    // A statement of its own, so that the System interface is reloaded even after another one
    // failed.
    const bool system_reloaded = reload_system_interface();
    return others_reloaded && system_reloaded;
}

bool ZelInterfaceSet::reload_system_interface()
{
    ZelSystemIf* system = ZelSystemIf::first();
    return !system || system->reload_files() == 0;
}
