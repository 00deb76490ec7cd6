// The functions through which the scripts of all interfaces reach the items of running panels.

#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_if.h"
#include "script/machine/script_call.h"
#include "windows/panel/item_directory.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"

namespace {

// The prototypes as scripts see them. Names, parameter order and return types have to agree with
// the table in add_script_natives() and with the argument positions that the functions below read.
constexpr std::string_view declarations = R"(__pragma_internal;

int panelItemGetIdByName (char name[]);

int panelItemGetText (int id, char value[], int maxlen);
int panelItemSetText (int id, char value[]);

int panelItemGetValueInt (int id);
double panelItemGetValueDouble (int id);
int panelItemGetValueString (int id, char value[], int maxlen);
int panelItemGetValueData (int id, byte value[], int maxlen);

int panelItemSetValueInt (int id, int value);
int panelItemSetValueDouble (int id, double value);
int panelItemSetValueString (int id, char value[]);
int panelItemSetValueData (int id, byte value[], int len);

)";

constexpr int failure = -1;

// Positions shared by the natives that take an id: in panelItemGetText(id, value, maxlen) they are
// 0, 1 and 2. The lookup by name has a single argument and reads position 0 itself.
enum Argument { id_argument, value_argument, length_argument };

// The array's size comes from the third argument, `maxlen` for the getters and `len` for
// panelItemSetValueData, so this suits only natives with three arguments. Callers turn an empty
// optional into -1.
std::optional<std::span<uint8_t>> buffer_argument(const ScriptCall& call)
{
    return array_argument(call, value_argument, call.get_int(length_argument));
}

/// A native that answers what `operation` does for the item of the first argument.
template <int (*operation)(ZelPanelItem&, const ScriptCall&), int without_item = failure>
void on_item(ScriptCall& call)
{
    // Taken before the lookup and held until the operation has returned, because the item pointer
    // is used throughout.
    const auto lock = lock_panel_items();
    ZelPanelItem* item = find_panel_item_by_id(call.get_int(id_argument));
    // An unknown id answers -1 unless the binding says otherwise: panelItemGetValueInt is bound
    // with 0, so a script reads 0 for a missing item.
    call.return_int(item ? operation(*item, call) : without_item);
}

void get_id_by_name(ScriptCall& call)
{
    const auto name = text_argument(call, 0);
    const auto lock = lock_panel_items();
    // A name argument that cannot be read ends like an unknown name, in -1.
    const ZelPanelItem* item = name ? find_panel_item_by_name(*name) : nullptr;
    call.return_int(item ? item->id() : failure);
}

int get_int(ZelPanelItem& item, const ScriptCall&)
{
    return item.get_property_value_int(ZelPanelItem::value_selector);
}

// Stands apart from on_item, which returns an int. A missing item reads as 0.0, which a script
// cannot tell from a real zero.
void get_double(ScriptCall& call)
{
    const auto lock = lock_panel_items();
    const ZelPanelItem* item = find_panel_item_by_id(call.get_int(id_argument));
    call.return_double(item ? item->get_property_value_double(ZelPanelItem::value_selector) : 0.0);
}

// One body serves two natives: the selector decides whether the item's text or its value is read.
// The item's own result goes back to the script unchanged.
template <int selector>
int get_string(ZelPanelItem& item, const ScriptCall& call)
{
    const auto buffer = buffer_argument(call);
    return buffer ? item.get_property_value_string(selector, *buffer) : failure;
}

int get_data(ZelPanelItem& item, const ScriptCall& call)
{
    const auto buffer = buffer_argument(call);
    return buffer ? item.get_property_value_data(ZelPanelItem::data_selector, *buffer) : failure;
}

// Like the other setters, answers 0 once the item has been found and handed the value.
int set_int(ZelPanelItem& item, const ScriptCall& call)
{
    item.set_property_value_int(ZelPanelItem::value_selector, call.get_int(value_argument));
    return 0;
}

int set_double(ZelPanelItem& item, const ScriptCall& call)
{
    item.set_property_value_double(ZelPanelItem::value_selector, call.get_double(value_argument));
    return 0;
}

template <int selector>
int set_string(ZelPanelItem& item, const ScriptCall& call)
{
    // Read before the item is touched, so an unusable argument leaves it as it was.
    const auto text = text_argument(call, value_argument);
    if (!text)
        return failure;
    item.set_property_value_string(selector, *text);
    return 0;
}

int set_data(ZelPanelItem& item, const ScriptCall& call)
{
    const auto data = buffer_argument(call);
    if (!data)
        return failure;
    item.set_property_value_data(ZelPanelItem::data_selector, *data);
    return 0;
}

} // namespace

int ZelPanel::add_script_natives(ZelScriptRuntime& runtime)
{
    const ScriptNativeBinding natives[] = {
        {"panelItemGetIdByName", get_id_by_name},
        {"panelItemGetText", on_item<get_string<ZelPanelItem::text_selector>>},
        {"panelItemSetText", on_item<set_string<ZelPanelItem::text_selector>>},
        {"panelItemGetValueInt", on_item<get_int, 0>},
        {"panelItemGetValueDouble", get_double},
        {"panelItemGetValueString", on_item<get_string<ZelPanelItem::value_selector>>},
        {"panelItemGetValueData", on_item<get_data>},
        {"panelItemSetValueInt", on_item<set_int>},
        {"panelItemSetValueDouble", on_item<set_double>},
        {"panelItemSetValueString", on_item<set_string<ZelPanelItem::value_selector>>},
        {"panelItemSetValueData", on_item<set_data>},
    };
    // Zero means success; another result is logged through the runtime's owner and still returned
    // to the caller.
    const int result = runtime.add_definitions(declarations, natives);
    if (result != 0)
        runtime.owner().log_info_printf("ZelPanel:: r = %d\n", result);
    return result;
}
