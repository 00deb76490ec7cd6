#pragma once

#include "interfaces/triggers/trigger.h"
#include "interfaces/triggers/trigger_cond_data.h"

#include <QObject>

#include <list>

class ZelTriggerList;

/// Says when a trigger is to be changed, and how. Without a trigger or without data it never fires.
struct ZelTriggerCond {
    QString name;
    QString comment;
    ZelTriggerAction action = ZelTriggerAction::set;
    ZelTrigger* trigger = nullptr;
    std::unique_ptr<ZelTriggerCondData> data;

    /// The kind's number; 0 without data.
    int type() const { return data ? data->type() : 0; }
    /// Applies the action to the trigger: 0, or -1 without one. Any thread.
    int execute_action() const;
};

/// Owns the conditions, which keep their addresses. It changes only on the GUI thread, between measurements.
class ZelTriggerCondList : public QObject {
public:
    /// Conditions refer to that list's triggers, and let go of one that is removed.
    explicit ZelTriggerCondList(ZelTriggerList& triggers);

    ZelTriggerCond& add(ZelTriggerCond condition = {}) { return conditions_.emplace_back(std::move(condition)); }
    void remove(const ZelTriggerCond* condition);
    void clear() { conditions_.clear(); }

    int count() const { return int(conditions_.size()); }
    auto begin() { return conditions_.begin(); }
    auto end() { return conditions_.end(); }
    ZelTriggerList& triggers() const { return triggers_; }

    /// Calls `visit(condition, data)` for each condition of one kind that has a trigger.
    template <class Data, class Visit>
    void for_each_of_kind(Visit visit) const
    {
        for (const ZelTriggerCond& condition : conditions_) {
            if (condition.trigger && condition.type() == Data::type_number)
                visit(condition, static_cast<const Data&>(*condition.data));
        }
    }

    void write_configuration(PnxConfigGroup& group) const;
    /// Adds the stored conditions to those present. The triggers are read first.
    void read_configuration(const PnxConfigGroup& group);

private:
    void trigger_removed(ZelTrigger* trigger);

    ZelTriggerList& triggers_;
    std::list<ZelTriggerCond> conditions_;
};

ZelTriggerCondList& global_trigger_cond_list();
