#pragma once

#include "interfaces/signal_registration.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class OutputRecorder;

/// One signal of a data window. A window type derives its own entry, whose `process_value` calls the base.
///
/// An entry that is removed during a measurement lives on, and gets values, until the stop: keep what
/// `process_value` touches inside the entry.
class ZelSignalDisplayEntry : public ZelSignalConsumer, public std::enable_shared_from_this<ZelSignalDisplayEntry> {
public:
    /// The signal may be null.
    explicit ZelSignalDisplayEntry(ZelSignal* signal);

    ZelSignal* signal() const override { return signal_; }
    /// Writes the value to the window's output file, if there is one. Any thread.
    void process_value(const ZelSignalValue& value) override;
    /// Asks for the signal's values until the measurement stops; -1 when it is missing or undefined.
    int subscribe();

    /// The names under which the signal is stored; empty without signal.
    const QString& interface_name() const { return interface_name_; }
    const QString& signal_name() const { return signal_name_; }
    bool shows(const QString& interface_name, const QString& signal_name) const;

    /// What the window calls it.
    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    bool is_selected() const { return selected_; }
    void set_selected(bool selected) { selected_ = selected; }
    bool is_current() const { return current_; }
    /// False for a placeholder that exists only because windows refer to it.
    bool is_defined() const { return defined_; }
    void refresh_defined();

private:
    friend class ZelSignalDisplayList;
    friend class ZelSignalOutput;

    /// False once the signal has been deleted, alone or with its interface.
    bool signal_exists() const;

    ZelSignal* const signal_;
    QString interface_name_;
    QString signal_name_;
    QString name_;
    bool selected_ = false;
    bool current_ = false;
    bool defined_ = false;

    // These change only while no values arrive.
    OutputRecorder* recorder_ = nullptr;
    int column_ = -1;
};

/// The signals that a data window shows, in order, with a cursor. It counts as one use of each entry's signal.
/// Iterating gives `ZelSignalDisplayEntry*`. GUI thread only.
class ZelSignalDisplayList : public QObject {
    Q_OBJECT

public:
    /// Keeps the maximum that its window names, but enforces it nowhere.
    explicit ZelSignalDisplayList(int maximum_count, QObject* parent = nullptr);
    ~ZelSignalDisplayList() override;

    int maximum_count() const { return maximum_count_; }
    int count() const { return int(entries_.size()); }
    /// Null for an index that is out of range.
    ZelSignalDisplayEntry* at(int index) const;
    /// -1 for an entry that is not in the list.
    int index_of(const ZelSignalDisplayEntry* entry) const;
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    /// Appends an entry for the signal, which may be null, and makes it the current one.
    ZelSignalDisplayEntry* add_entry(ZelSignal* signal);
    ZelSignalDisplayEntry* current() const { return current_; }
    void set_cursor(ZelSignalDisplayEntry* entry);

    /// Does not emit `signal_list_changed`; all other removals do.
    void remove_entry(ZelSignalDisplayEntry* entry);
    void remove_and_notify(ZelSignalDisplayEntry* entry);
    /// Answers how many entries went.
    int remove_if(const std::function<bool(const ZelSignalDisplayEntry&)>& matches);
    /// Removes the selected entries or, without any, the current one; never an entry without signal.
    void remove_selected();

    /// Subscribes every entry that can be; for the window's `startup`.
    void subscribe_all();

signals:
    void signal_list_changed();
    void cursor_changed();
    /// The entry has left the list and is released next: drop what refers to it.
    void entry_removed(ZelSignalDisplayEntry* entry);

protected:
    /// A window type's list makes its own kind of entry.
    virtual std::shared_ptr<ZelSignalDisplayEntry> create_entry(ZelSignal* signal);

private:
    static void give_back_signal(const ZelSignalDisplayEntry& entry);

    const int maximum_count_;
    std::vector<ZelSignalDisplayEntry*> entries_;
    std::vector<std::shared_ptr<ZelSignalDisplayEntry>> owned_;
    ZelSignalDisplayEntry* current_ = nullptr;
};
