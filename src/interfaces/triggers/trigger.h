#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class ZelTriggerConsumer;

/// What a condition does to its trigger. The numbers are stored in configuration files.
enum class ZelTriggerAction { none = 0, set = 1, reset = 2, toggle = 3, pulse = 4 };

/// "SetTrigger" and so on; "???" for a number that is no action.
QString action_to_text(ZelTriggerAction action);

/// A named flag of the whole analyser, which conditions and scripts change and loggers and windows react to.
///
/// Any thread changes the state, and the consumers are told on that thread. The GUI thread changes the list of
/// consumers. Two counters keep the two sides apart without ever making a real-time thread wait: a change that meets
/// the GUI lock takes place, but nobody is told.
class ZelTrigger {
public:
    explicit ZelTrigger(QString name, QString comment = {}, bool built_in = false);
    ~ZelTrigger();

    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    const QString& comment() const { return comment_; }
    void set_comment(const QString& comment) { comment_ = comment; }
    /// A built-in trigger is neither saved nor deleted.
    bool is_built_in() const { return built_in_; }

    bool is_set() const { return state_; }
    /// These two tell nobody when the state is that already.
    void set();
    void reset();
    void toggle();
    /// Sets and resets.
    void pulse();
    void apply(ZelTriggerAction action);

    /// Never waits: -1 while the GUI side holds or awaits its lock. Several threads may hold this side.
    int rt_lock();
    void rt_unlock() { --rt_count_; }
    /// Waits for the real-time side, a millisecond a poll: -1 when it stays held. May be taken repeatedly.
    int gui_lock(int polls = 1000);
    void gui_unlock() { --gui_count_; }

private:
    friend class ZelTriggerConsumer;

    void notify(bool state);
    void change_consumers(const std::function<void()>& change);

    QString name_;
    QString comment_;
    bool built_in_;
    std::atomic<bool> state_ = false;
    std::atomic<int> rt_count_ = 0;
    std::atomic<int> gui_count_ = 0;
    std::vector<ZelTriggerConsumer*> consumers_;
};

/// Hears of a trigger's changes for as long as it lives. It is made and destroyed on the GUI thread, outside any
/// callback of that trigger and without a lock that such a callback needs; both take the trigger's GUI lock, so no
/// callback runs once the destructor has returned.
class ZelTriggerConsumer {
public:
    /// Gets the new state, on the thread that changed it.
    using Callback = std::function<void(bool is_set)>;

    /// The trigger may be null. The name only tells consumers apart.
    ZelTriggerConsumer(ZelTrigger* trigger, QString name, Callback callback);
    ZelTriggerConsumer(const ZelTriggerConsumer&) = delete;
    ZelTriggerConsumer& operator=(const ZelTriggerConsumer&) = delete;
    ~ZelTriggerConsumer();

    /// Null once the trigger has been deleted.
    ZelTrigger* trigger() const { return trigger_; }
    const QString& name() const { return name_; }

private:
    friend class ZelTrigger;

    void triggered(bool is_set) const { callback_(is_set); }
    void trigger_deleted() { trigger_ = nullptr; }

    ZelTrigger* trigger_;
    QString name_;
    Callback callback_;
};
