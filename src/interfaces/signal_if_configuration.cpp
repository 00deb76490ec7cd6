// ZelSignalIf: the keys that all interfaces share, the settings dialog and the description.

#include "interfaces/signal_if.h"

#include "config/config.h"
#include "interfaces/signal_list.h"

namespace {

// Writer and reader share this key. Configurations already on disk contain it, so another text
// here would leave their placeholders unread.
constexpr char placeholders_key[] = "dummy_signals";

// The keys must match those in `read_placeholder`. Enumerations are stored as their numbers, so
// renumbering an enumerator changes the meaning of saved files.
void write_placeholder(const ZelSignal& signal, PnxConfigGroup& entry)
{
    entry.write_string("name", signal.name());
    // Whether a change is still to be announced belongs to this run, not to the file.
    entry.write_int("flags", static_cast<int>(signal.flags() & ~(ZelSignal::created | ZelSignal::changed)));
    entry.write_string("min", QString::number(signal.min()));
    entry.write_string("max", QString::number(signal.max()));
    entry.write_int("type", static_cast<int>(signal.value_type()));
    entry.write_int("direction", static_cast<int>(signal.direction()));
    entry.write_int("characteristic", static_cast<int>(signal.characteristic()));
    entry.write_int("rate", signal.rate());
    entry.write_int("mode", static_cast<int>(signal.mode()));
}

} // namespace

void ZelSignalIf::write_all_configurations(PnxConfig& config)
{
    for (ZelSignalIf* interface : interfaces())
        interface->write_configuration(config);
}

// Interfaces of one type write groups of the same name; the "index" key tells them apart.
PnxConfigGroup& ZelSignalIf::write_common_configuration(PnxConfig& config) const
{
    PnxConfigGroup& group = *config.add_group(type_name_);
    group.write_bool("active", active_);
    group.write_int("index", instance_number_);
    group.write_string("name", display_name_);

    // The entries get an empty group name, because the reader walks through all of them and
    // identifies each signal by its own "name" key.
    PnxConfigGroup& placeholders = *group.add_group(placeholders_key);
    for (const ZelSignal* signal : *signal_list_) {
        // Defined signals are left out, since the interface makes them again itself. An undefined
        // signal with a use count of 0 is left out too, so it is gone after the next load, while
        // one that a window still uses survives.
        if (!signal->is_defined() && signal->use_count() > 0)
            write_placeholder(*signal, *placeholders.add_group(""));
    }
    return group;
}

// A missing key keeps the present value, so a partial group is accepted. The answer is 0 in every
// case.
int ZelSignalIf::read_common_configuration(const PnxConfigGroup& group)
{
    active_ = group.read_bool("active", active_);
    // An index of 0 counts as missing: the interface then keeps the number that it took when it
    // was constructed.
    if (const int index = group.read_int("index", 0))
        instance_number_ = index;
    set_display_name(group.read_string("name", display_name_));

    if (const PnxConfigGroup* placeholders = group.get_group(placeholders_key)) {
        for (const PnxConfigEntry& entry : placeholders->entries()) {
            if (const PnxConfigGroup* placeholder = entry.value.to_group())
                read_placeholder(*placeholder);
        }
    }
    return 0;
}

// Never fails: an unknown name adds an undefined signal. The list owns it, so the reference is
// good only as long as the signal stays in the list.
ZelSignal& ZelSignalIf::stored_signal(const QString& name)
{
    if (ZelSignal* signal = signal_list_->find(name))
        return *signal;
    auto placeholder = create_signal(name, 0);
    placeholder->set_owner(this);
    placeholder->clear_flags(ZelSignal::defined);
    placeholder->set_flags(ZelSignal::placeholder);
    return *signal_list_->at(signal_list_->add(std::move(placeholder)));
}

void ZelSignalIf::read_placeholder(const PnxConfigGroup& entry)
{
    const QString signal_name = entry.read_string("name");
    // The interface may have made its own signals already; a placeholder would hide the real one.
    if (signal_list_->find(signal_name))
        return;

    // The stored flags go in at creation because they decide the kind of object: with
    // `from_database` the result is a `ZelDbSignal`.
    auto signal = create_signal(signal_name, static_cast<uint32_t>(entry.read_int("flags", 0)));
    signal->set_owner(this);
    signal->set_min(entry.read_string("min", "0").toDouble());
    signal->set_max(entry.read_string("max", "0").toDouble());
    signal->set_value_type(static_cast<ZelSignalType>(entry.read_int("type", 0)));
    signal->set_direction(static_cast<ZelSignalDirection>(entry.read_int("direction", 0)));
    signal->set_characteristic(static_cast<ZelSignalCharacteristic>(entry.read_int("characteristic", 0)));
    signal->set_mode(static_cast<ZelSignalMode>(entry.read_int("mode", 0)));
    signal->set_rate(entry.read_int("rate", 0));
    // Done before the signal joins the list, so that nobody finds it there looking like one that
    // the interface really serves.
    signal->clear_flags(ZelSignal::defined);
    signal->set_flags(ZelSignal::placeholder);
    signal_list_->add(std::move(signal));
}

// An empty path is valid: nothing is logged, but the reload still runs, so the signals of the
// previous script lose their definition.
int ZelSignalIf::load_script(const QString& path)
{
    set_script_file(path);
    if (!path.isEmpty())
        log_info(tr("Reading script file '%1' ...").arg(path));
    return reload_script();
}

void ZelSignalIf::load_stored_script(const PnxConfigGroup& group)
{
    // Older files call it the signal file.
    const QString path = group.read_string("script_file");
    load_script(path.isEmpty() ? group.read_string("signal_file") : path);
}

// False also when the type is not registered or has no dialog. Without a host the dialog opens
// without a parent.
bool ZelSignalIf::configure()
{
    const ZelSignalIfType* type = registry_->find(type_name_);
    return type && type->settings_dialog && type->settings_dialog(*this, host_ ? host_->dialog_parent() : nullptr);
}

// Replaces whatever `text` held, so an override has to call this first and append afterwards.
// Names and paths are escaped, otherwise a "<" in them would be read as the start of a tag.
void ZelSignalIf::describe_html(QString& text) const
{
    text = tr("<h3>Interface \"%1\"</h3>").arg(display_name_.toHtmlEscaped());
    if (script_file().isEmpty())
        text += tr("<p>No USR script file assigned.</p>");
    else
        text += tr("<p>Script file: \"%1\"</p>").arg(script_file().toHtmlEscaped());
}
