/*
 * Describes the four kinds of trigger condition in one line each and stores their parameters.
 * Interfaces, signals and triggers are held by name, so a condition survives in the file even when
 * what it names is absent. Enumeration numbers are read back unchecked, and the code that uses
 * them has to cope with unknown ones. Each reader uses the same keys as its writer, which must be
 * changed together.
 */
#include "interfaces/triggers/trigger_cond_data.h"

#include "base/key_code.h"
#include "base/number_text.h"
#include "config/config_group.h"
#include "interfaces/signal_if.h"

namespace {

// A free function, so it borrows the translation context of ZelTriggerCondData. An unknown number
// gives an empty text.
QString event_text(ZelTriggerCondTimerData::Event event)
{
    using Event = ZelTriggerCondTimerData::Event;
    switch (event) {
    case Event::set: return ZelTriggerCondData::tr("Set", "Trigger Description");
    case Event::reset: return ZelTriggerCondData::tr("Reset", "Trigger Description");
    case Event::changed: return ZelTriggerCondData::tr("Changed", "Trigger Description");
    }
    return {};
}

} // namespace

QString ZelTriggerCondKeyData::description() const
{
    return tr("Key=%1").arg(key_code_to_text(key));
}

void ZelTriggerCondKeyData::write_configuration(PnxConfigGroup& group) const
{
    // Codes above 0x7FFFFFFF become negative here, and the cast in read_configuration turns them
    // back into the same code.
    group.write_int("key", int(key));
}

void ZelTriggerCondKeyData::read_configuration(const PnxConfigGroup& group)
{
    key = uint32_t(group.read_int("key"));
}

QString ZelTriggerCondCanData::description() const
{
    // Only the display falls back to "NONE"; `can_if` keeps the name, so saving does not lose it.
    const QString channel = ZelSignalIf::find_by_name(can_if) ? can_if : tr("NONE");
    // The identifiers are compared as texts: "100" twice shows "100", while "100" and "1FF" show
    // "100 ... 1FF".
    const QString ids =
        message_id_start == message_id_end ? message_id_start : message_id_start + " ... " + message_id_end;
    // Passing both texts in one call replaces the markers in a single pass, so a "%2" inside the
    // channel name stays as it is.
    return tr("CAN Channel='%1', CAN ID=%2").arg(channel, ids);
}

void ZelTriggerCondCanData::write_configuration(PnxConfigGroup& group) const
{
    group.write_string("can_if", can_if);
    group.write_string("message_id_start", message_id_start);
    group.write_string("message_id_end", message_id_end);
    // One group for each of the eight bytes, disabled tests included, because a test's position is
    // the only record of the byte it belongs to.
    PnxConfigGroup& stored_tests = *group.add_group("message_data");
    for (const ByteTest& test : byte_tests) {
        PnxConfigGroup& stored = *stored_tests.add_group("");
        stored.write_int("data", test.value);
        stored.write_int("mask", test.mask);
        stored.write_int("relation", int(test.relation));
        stored.write_bool("enabled", test.enabled);
    }
}

void ZelTriggerCondCanData::read_configuration(const PnxConfigGroup& group)
{
    can_if = group.read_string("can_if");
    message_id_start = group.read_string("message_id_start");
    message_id_end = group.read_string("message_id_end");
    const auto stored = group.groups_in("message_data");
    // With three stored tests, those for bytes 3 to 7 keep their present values, disabled in new
    // data; groups beyond the eighth are ignored.
    for (std::size_t i = 0; i < std::min(stored.size(), byte_tests.size()); ++i) {
        // The casts keep the low eight bits of a stored number, so 300 becomes 44.
        byte_tests[i] = {.enabled = stored[i]->read_bool("enabled"),
                         .value = uint8_t(stored[i]->read_int("data")),
                         .mask = uint8_t(stored[i]->read_int("mask")),
                         .relation = Relation(stored[i]->read_int("relation"))};
    }
}

QString ZelTriggerCondSignalData::description() const
{
    QStringList terms;
    for (const SignalCondEntry& entry : entries) {
        // Brackets appear only where several terms are joined. All four texts go in with one call,
        // so a percent sign in a signal name does no harm.
        const QString term = QString(entries.size() > 1 ? "(%1::%2 %3 %4)" : "%1::%2 %3 %4")
                                 .arg(entry.interface, entry.signal, relation_symbol(entry.relation),
                                      QString::fromStdString(exact_text(entry.value)));
        terms.append(ZelSignalIf::find_by_name(entry.interface) ? term : QString());
    }
    const QString text = terms.join(" && ");
    // Without entries, or with a single one whose interface is not found, the text is empty and
    // the placeholder stands in.
    return text.isEmpty() ? tr("  <empty>  ") : text;
}

void ZelTriggerCondSignalData::write_configuration(PnxConfigGroup& group) const
{
    // Not used for reading, which takes as many entries as there are groups.
    group.write_int("signal_count", int(entries.size()));
    PnxConfigGroup& stored_entries = *group.add_group("signal_data");
    for (const SignalCondEntry& entry : entries) {
        PnxConfigGroup& stored = *stored_entries.add_group("");
        stored.write_string("sif", entry.interface);
        stored.write_string("name", entry.signal);
        stored.write_int("relation", int(entry.relation));
        stored.write_cstring("value", exact_text(entry.value).c_str());
        stored.write_int("raw", entry.raw);
    }
}

void ZelTriggerCondSignalData::read_configuration(const PnxConfigGroup& group)
{
    // Entries are appended, so this expects data that has none yet; a second call would double
    // them.
    for (const PnxConfigGroup* stored : group.groups_in("signal_data")) {
        entries.push_back({.interface = stored->read_string("sif"),
                           .signal = stored->read_string("name"),
                           .value = stored->read_double("value"),
                           .relation = Relation(stored->read_int("relation")),
                           .raw = stored->read_bool("raw")});
    }
}

QString ZelTriggerCondTimerData::description() const
{
    // The timeout is made a string first, because the form of arg that fills all markers in one
    // pass takes only strings.
    QString text =
        tr("Timeout=%1ms, after trigger '%2' has been %3").arg(QString::number(timeout), inp_trigger, event_text(cond));
    if (cancel_active)
        text += "; " + tr("Cancel when Trigger '%1' has been %2.").arg(cancel_trigger, event_text(cancel_cond));
    return text;
}

void ZelTriggerCondTimerData::write_configuration(PnxConfigGroup& group) const
{
    group.write_string("inp_trigger", inp_trigger);
    group.write_int("timeout", int(timeout));
    group.write_int("cond", int(cond));
    group.write_bool("cancel_active", cancel_active);
    // Written even while cancelling is off, so the chosen trigger is still there when it is
    // switched on again.
    group.write_string("cancel_trigger", cancel_trigger);
    group.write_int("cancel_cond", int(cancel_cond));
}

void ZelTriggerCondTimerData::read_configuration(const PnxConfigGroup& group)
{
    inp_trigger = group.read_string("inp_trigger");
    // The fallback comes from a newly made object, so a file without this key gets the same 1000
    // ms as a new condition.
    timeout = uint32_t(group.read_int("timeout", int(ZelTriggerCondTimerData().timeout)));
    // A number outside the enumeration is kept; is_event in the handlers then matches neither
    // setting nor resetting.
    cond = Event(group.read_int("cond"));
    cancel_active = group.read_bool("cancel_active");
    cancel_trigger = group.read_string("cancel_trigger");
    cancel_cond = Event(group.read_int("cancel_cond"));
}
