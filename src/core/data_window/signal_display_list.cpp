/*
 * Keeps the entries of a data window in order, with a cursor, and holds one use of each entry's
 * signal. `entries_` gives the order that callers iterate, while `owned_` keeps the same entries
 * alive. Removal and destruction both return the use through `give_back_signal`, which checks
 * first that the signal still exists.
 */
#include "core/data_window/signal_display_list.h"

#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "logging/signals/output_recorder.h"

ZelSignalDisplayEntry::ZelSignalDisplayEntry(ZelSignal* signal) : signal_(signal)
{
    if (signal) {
        signal_name_ = signal->name();
        if (signal->owner())
            interface_name_ = signal->owner()->name();
    }
    refresh_defined();
}

void ZelSignalDisplayEntry::process_value(const ZelSignalValue& value)
{
    if (recorder_)
        recorder_->record(column_, value, column_ == 0);
}

int ZelSignalDisplayEntry::subscribe()
{
    // The check comes first because `owner()` is called through a plain pointer, which may outlive
    // its signal.
    return signal_exists() ? signal_->owner()->register_signal_consumer(shared_from_this()) : -1;
}

bool ZelSignalDisplayEntry::shows(const QString& interface_name, const QString& signal_name) const
{
    return signal_ && interface_name_ == interface_name && signal_name_ == signal_name;
}

void ZelSignalDisplayEntry::refresh_defined()
{
    defined_ = signal_ && signal_->is_defined();
}

bool ZelSignalDisplayEntry::signal_exists() const
{
    // Finds the signal by its stored names and only compares addresses, so `signal_` is not
    // dereferenced and may dangle. A new signal under the old name at another address does not
    // count as this one.
    const ZelSignalIf* interface = signal_ ? ZelSignalIf::find_by_name(interface_name_) : nullptr;
    return interface && interface->signal_list().find(signal_name_) == signal_;
}

ZelSignalDisplayList::ZelSignalDisplayList(int maximum_count, QObject* parent)
    : QObject(parent), maximum_count_(maximum_count)
{
}

ZelSignalDisplayList::~ZelSignalDisplayList()
{
    for (const ZelSignalDisplayEntry* entry : entries_)
        give_back_signal(*entry);
}

std::shared_ptr<ZelSignalDisplayEntry> ZelSignalDisplayList::create_entry(ZelSignal* signal)
{
    return std::make_shared<ZelSignalDisplayEntry>(signal);
}

void ZelSignalDisplayList::give_back_signal(const ZelSignalDisplayEntry& entry)
{
    if (entry.signal_exists())
        entry.signal_->remove_use();
}

ZelSignalDisplayEntry* ZelSignalDisplayList::at(int index) const
{
    return index >= 0 && index < count() ? entries_[index] : nullptr;
}

int ZelSignalDisplayList::index_of(const ZelSignalDisplayEntry* entry) const
{
    const auto found = std::ranges::find(entries_, entry);
    return found == entries_.end() ? -1 : int(found - entries_.begin());
}

ZelSignalDisplayEntry* ZelSignalDisplayList::add_entry(ZelSignal* signal)
{
    std::shared_ptr<ZelSignalDisplayEntry> entry = create_entry(signal);
    // Leaves before `add_use`, so a refused entry takes no use that nobody would give back.
    if (!entry)
        return nullptr;
    if (signal)
        signal->add_use();
    owned_.push_back(entry);
    entries_.push_back(entry.get());
    set_cursor(entry.get());
    emit signal_list_changed();
    return entry.get();
}

void ZelSignalDisplayList::set_cursor(ZelSignalDisplayEntry* entry)
{
    if (current_)
        current_->current_ = false;
    // Slots run twice: here `current()` still answers the old entry, already unmarked, and below
    // it answers the new one.
    emit cursor_changed();
    current_ = entry;
    if (current_)
        current_->current_ = true;
    emit cursor_changed();
}

void ZelSignalDisplayList::remove_entry(ZelSignalDisplayEntry* entry)
{
    // An entry that is not in the list is left alone, so removing it twice does not give its use
    // back twice.
    if (std::erase(entries_, entry) == 0)
        return;
    if (current_ == entry)
        current_ = nullptr;
    give_back_signal(*entry);
    emit entry_removed(entry);
    // This may destroy the entry, so it follows the signal, whose slots still receive the pointer.
    std::erase_if(owned_, [entry](const auto& owned) { return owned.get() == entry; });
}

void ZelSignalDisplayList::remove_and_notify(ZelSignalDisplayEntry* entry)
{
    remove_entry(entry);
    emit signal_list_changed();
}

int ZelSignalDisplayList::remove_if(const std::function<bool(const ZelSignalDisplayEntry&)>& matches)
{
    // Collected beforehand, because `remove_entry` erases from `entries_` and would invalidate a
    // running iteration.
    std::vector<ZelSignalDisplayEntry*> leaving;
    std::ranges::copy_if(entries_, std::back_inserter(leaving), [&](const auto* entry) { return matches(*entry); });
    for (ZelSignalDisplayEntry* entry : leaving)
        remove_entry(entry);
    if (!leaving.empty())
        emit signal_list_changed();
    return int(leaving.size());
}

void ZelSignalDisplayList::remove_selected()
{
    const int removed = remove_if([](const auto& entry) { return entry.signal() && entry.is_selected(); });
    // With two entries selected and the cursor on a third, just the two go.
    if (removed == 0 && current_ && current_->signal())
        remove_and_notify(current_);
}

void ZelSignalDisplayList::subscribe_all()
{
    // The -1 of an entry that cannot subscribe is ignored, so the others still get their turn.
    for (ZelSignalDisplayEntry* entry : entries_)
        entry->subscribe();
}
