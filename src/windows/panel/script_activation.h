#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <vector>

class ScriptTrigger;

/// Whether a panel item can start the trigger: a script's action hook, an interface's action or a window's SHOW.
bool is_action_trigger(const ScriptTrigger& trigger);

/// One action of one interface that an item starts.
class ZelScriptActivationEntry {
public:
    /// `value` is what the action receives: the id of the item.
    ZelScriptActivationEntry(QString interface_name, QString action_name, int value);

    const QString& interface_name() const { return interface_name_; }
    const QString& action_name() const { return action_name_; }

    /// The last action trigger of that name; null when the interface or the action does not exist now.
    ScriptTrigger* resolve() const;
    /// Remembers the trigger for a measurement, during which it stays. Between measurements every compile replaces
    /// the triggers, so an entry that holds none looks for it at each activation.
    void hold_trigger();
    void release_trigger();

    void activate() const;

private:
    QString interface_name_;
    QString action_name_;
    int value_;
    bool holding_ = false;
    ScriptTrigger* held_trigger_ = nullptr;
};

/// The actions that one event of an item's widget starts.
class ZelScriptActivationList : public QObject {
    Q_OBJECT

public:
    ZelScriptActivationList(QString name, QString label) : name_(std::move(name)), label_(std::move(label)) {}

    /// The event's name in stored panels, "clicked".
    const QString& name() const { return name_; }
    /// What the user reads, "On Button Clicked".
    const QString& label() const { return label_; }

    std::vector<ZelScriptActivationEntry> entries;

    void activated() const;

private:
    QString name_;
    QString label_;
};

/// The activation lists of an item; iterating gives them in the order in which they were added.
class ZelScriptActivationGroup {
public:
    ZelScriptActivationList& add_list(const QString& name, const QString& label);
    /// Null when no list has that name.
    ZelScriptActivationList* find(const QString& name);

    auto begin() { return lists_.begin(); }
    auto end() { return lists_.end(); }

private:
    std::deque<ZelScriptActivationList> lists_;
};
