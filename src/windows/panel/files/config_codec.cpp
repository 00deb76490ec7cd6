// controls=( ( {class}"QCheckBox" {zel-class}"CheckBox"
//              {properties}( ( {name}"text" {type}"string" {value}"On" {value_utf8}"On" ) ... )
//              {actions}( {stateChanged}( ( {sif}"CAN1" {aname}"toggle" ) ... ) ... )
//              {signal}( {sif}"CAN1" {sname}"Lamp" {index}0 ... )
//              {more_signals}( {signal}( ... {index}1 ... ) ) )
//            ... )

#include "windows/panel/files/config_codec.h"

#include "config/config_group.h"
#include "windows/panel/files/value_codec.h"

namespace {

// Names the groups of a list whose entries are told apart by their position. The readers below
// walk them with groups_in and never look one up by name.
constexpr auto unnamed = "";

// The overloads are chosen by the static type of a setting in the generic lambda of write_binding.
// A string literal must be turned into a QString first: its conversion to bool is a standard one
// and would win over this overload.
void write_setting(PnxConfigGroup& group, const char* key, const QString& value)
{
    group.write_string(key, value);
}

void write_setting(PnxConfigGroup& group, const char* key, bool value)
{
    group.write_bool(key, value);
}

void write_setting(PnxConfigGroup& group, const char* key, double value)
{
    group.write_exact_double(key, value);
}

// A text is replaced by whatever read_string answers, whereas the bool and double overloads hand
// over the present value as the fallback, so the defaults of the settings struct count there.
void read_setting(const PnxConfigGroup& group, const char* key, QString& value)
{
    value = group.read_string(key);
}

void read_setting(const PnxConfigGroup& group, const char* key, bool& value)
{
    value = group.read_bool(key, value);
}

void read_setting(const PnxConfigGroup& group, const char* key, double& value)
{
    value = group.read_double(key, value);
}

void write_property(PnxConfigGroup& group, const PanelPropertyDescription& property)
{
    group.write_string("name", property.name);
    const QVariant& value = property.value;
    const StoredKind kind = stored_kind(value);
    // The name is already written by now, so a value of no storable kind leaves a group without a
    // type. Its reader finds no kind for it, gets an invalid value, and read_item drops the
    // property.
    if (kind == StoredKind::none)
        return;

    // The reader chooses the keys it looks for by this word, so the cases below must match those
    // of read_property_value.
    group.write_cstring("type", stored_kind_word(kind));
    switch (kind) {
    case StoredKind::rect:
        // A rectangle has no single text and is spread over four keys. It comes back through
        // stored_geometry, so a width of 9000 is read as 8192.
        group.write_int("x", value.toRect().x());
        group.write_int("y", value.toRect().y());
        group.write_int("width", value.toRect().width());
        group.write_int("height", value.toRect().height());
        break;
    case StoredKind::text_list: {
        PnxConfigGroup& list = *group.add_group("list");
        // One group for each entry keeps the order and any repeated texts.
        for (const QString& entry : value.toStringList())
            list.add_group(unnamed)->write_string_twice("se", entry);
        break;
    }
    case StoredKind::text: group.write_string_twice("value", value.toString()); break;
    case StoredKind::real: group.write_exact_double("value", value.toDouble()); break;
    // Left for this case are bytes, fonts, colours, booleans and both integer kinds. An unsigned
    // integer gets the word "uint", which readable_kind turns down, so it is lost on reading.
    default: group.write_string("value", stored_text(value));
    }
}

// An invalid QVariant means that there is nothing to set. An empty text or a 0 is still a valid
// value.
QVariant read_property_value(const PnxConfigGroup& group)
{
    switch (const StoredKind kind = readable_kind(group.read_string("type"))) {
    case StoredKind::rect:
        return stored_geometry(group.read_int("x"), group.read_int("y"), group.read_int("width"),
                               group.read_int("height"));
    case StoredKind::text_list: {
        QStringList entries;
        for (const PnxConfigGroup* entry : group.groups_in("list"))
            entries.append(entry->read_string("se"));
        return entries;
    }
    case StoredKind::boolean: return group.read_bool("value");
    case StoredKind::integer: return group.read_int("value");
    case StoredKind::real: return group.read_double("value");
    // Texts, bytes, fonts and colours are parsed by stored_value, which also answers the invalid
    // value for the kind `none`.
    default: return stored_value(kind, group.read_string("value"));
    }
}

void write_action_lists(PnxConfigGroup& group, std::span<const PanelActionListDescription> lists)
{
    // The name of a list becomes the name of its group, which is how read_action_lists finds it
    // again without knowing the possible names.
    for (const PanelActionListDescription& list : lists) {
        PnxConfigGroup& entries = *group.add_group(list.name);
        for (const PanelActionName& action : list.actions) {
            PnxConfigGroup& entry = *entries.add_group(unnamed);
            entry.write_string("sif", action.sif);
            entry.write_string("aname", action.aname);
        }
    }
}

std::vector<PanelActionListDescription> read_action_lists(const PnxConfigGroup& group)
{
    std::vector<PanelActionListDescription> lists;
    for (const PnxConfigEntry& stored : group.entries()) {
        const QString name = QString::fromStdString(stored.name);
        // Two stored entries of one name give a single list, made at the first of them.
        if (std::ranges::find(lists, name, &PanelActionListDescription::name) != lists.end())
            continue;
        // This reference holds only until the next emplace_back, so it must not be kept beyond
        // this round of the loop.
        PanelActionListDescription& list = lists.emplace_back(PanelActionListDescription{name});
        for (const PnxConfigGroup* entry : group.groups_in(stored.name))
            list.actions.push_back({entry->read_string("sif"), entry->read_string("aname")});
    }
    return lists;
}

void write_binding(PnxConfigGroup& group, const PanelBindingDescription& binding)
{
    // The names and the index come first. Writing a key again leaves it in its place.
    group.write_string("sif", binding.settings.sif);
    group.write_string("sname", binding.settings.sname);
    group.write_int("index", binding.index);
    // The visitor gets texts, booleans and doubles. A setting of another type needs an overload of
    // both write_setting and read_setting.
    for_each_binding_setting(binding.settings,
                             [&](const char* key, const auto& value) { write_setting(group, key, value); });
}

PanelBindingDescription read_binding(const PnxConfigGroup& group)
{
    // The index is not among the visited settings and has to be read separately.
    PanelBindingDescription binding{group.read_int("index")};
    for_each_binding_setting(binding.settings, [&](const char* key, auto& value) { read_setting(group, key, value); });
    return binding;
}

void write_item(PnxConfigGroup& group, const PanelItemDescription& item)
{
    group.write_string("class", item.widget_class);
    group.write_string("zel-class", item.type_name);
    // This group is added even for an item without properties, while "actions" appears only when
    // there are lists.
    PnxConfigGroup& properties = *group.add_group("properties");
    for (const PanelPropertyDescription& property : item.properties)
        write_property(*properties.add_group(unnamed), property);
    if (!item.action_lists.empty())
        write_action_lists(*group.add_group("actions"), item.action_lists);
    for (const PanelBindingDescription& binding : item.bindings) {
        // Bindings 0, 1 and 2 give one "signal" in the item itself and two in "more_signals",
        // which is made when the first of them needs it.
        PnxConfigGroup& owner = binding.index == 0 ? group : *group.get_or_add_group("more_signals");
        write_binding(*owner.add_group("signal"), binding);
    }
}

PanelItemDescription read_item(const PnxConfigGroup& group)
{
    // The class is not read back, and `complete` keeps its default of true because this format
    // does not store it.
    PanelItemDescription item{.type_name = group.read_string("zel-class")};
    for (const PnxConfigGroup* property : group.groups_in("properties")) {
        if (const QVariant value = read_property_value(*property); value.isValid())
            item.properties.push_back({property->read_string("name"), value});
    }
    if (const PnxConfigGroup* actions = group.get_group("actions"))
        item.action_lists = read_action_lists(*actions);
    if (const PnxConfigGroup* first = group.get_group("signal"))
        item.bindings.push_back(read_binding(*first));
    // The index of a further binding comes from its own "index" key and not from its place in the
    // list.
    for (const PnxConfigGroup* further : group.groups_in("more_signals"))
        item.bindings.push_back(read_binding(*further));
    return item;
}

} // namespace

void write_panel_controls(PnxConfigGroup& window_group, std::span<const PanelItemDescription> items)
{
    PnxConfigGroup& controls = *window_group.add_group("controls");
    for (const PanelItemDescription& item : items)
        write_item(*controls.add_group(unnamed), item);
}

// The items come in the order in which groups_in yields them, and build_panel_items later inserts
// them in that order.
std::vector<PanelItemDescription> read_panel_controls(const PnxConfigGroup& window_group)
{
    std::vector<PanelItemDescription> items;
    for (const PnxConfigGroup* group : window_group.groups_in("controls"))
        items.push_back(read_item(*group));
    return items;
}
