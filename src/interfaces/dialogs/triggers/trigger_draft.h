#pragma once

#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"

#include <map>

/// A working copy of the triggers and their conditions. The real ones change only in `apply`, where a trigger that is
/// kept stays the same object, since scripts, loggers and windows hold it.
class TriggerDraft : public QObject {
public:
    explicit TriggerDraft(ZelTriggerCondList& real_conditions);

    ZelTriggerList triggers;
    ZelTriggerCondList conditions{triggers};

    /// True for a name in the draft, or one that a real trigger still has.
    bool is_name_taken(const QString& name) const { return triggers.find(name) || real_.triggers().find(name); }
    void apply();

private:
    ZelTriggerCondList& real_;
    std::map<const ZelTrigger*, ZelTrigger*> real_of_; ///< by draft trigger; a new one has none yet
    std::vector<ZelTrigger*> deleted_;
};
