/*
 * Keeps one table of the condition kinds, which callers walk in order or search by number. It is
 * empty until register_trigger_condition_types() runs, and all() and find() hand out direct access
 * to its entries, so what a caller fills in there stays for later lookups.
 */
#include "interfaces/triggers/trigger_cond_type.h"

#include <algorithm>

namespace {

std::vector<ZelTriggerCondType> registry;

template <class Data>
ZelTriggerCondType kind(const char* title, const QString& class_name)
{
    // Leaves create_editor empty, so registering anew also drops the editors filled in before.
    return {Data::type_number, title, class_name, [] { return std::make_unique<Data>(); }};
}

} // namespace

QString ZelTriggerCondType::title() const
{
    // Translated at each call, so the title follows the translator installed at that moment.
    return QCoreApplication::translate("ZelTriggerCondType", untranslated_title);
}

std::span<ZelTriggerCondType> ZelTriggerCondType::all()
{
    return registry;
}

ZelTriggerCondType* ZelTriggerCondType::find(int type)
{
    const auto found = std::ranges::find(registry, type, &ZelTriggerCondType::type);
    return found == registry.end() ? nullptr : &*found;
}

void register_trigger_condition_types()
{
    registry = {
        kind<ZelTriggerCondCanData>(QT_TRANSLATE_NOOP("ZelTriggerCondType", "On CAN Message"), "TriggerCondCan"),
        kind<ZelTriggerCondKeyData>(QT_TRANSLATE_NOOP("ZelTriggerCondType", "On Key"), "TriggerCondKey"),
        kind<ZelTriggerCondSignalData>(QT_TRANSLATE_NOOP("ZelTriggerCondType", "On Signal"), "TriggerCondSignal"),
        kind<ZelTriggerCondTimerData>(QT_TRANSLATE_NOOP("ZelTriggerCondType", "On Timer"), "TriggerCondTimer"),
    };
}
