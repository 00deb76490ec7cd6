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
    /// True unless the name is empty or another trigger's too.
    bool has_sound_name(const ZelTrigger& trigger) const;
    /// Timer conditions know triggers by name, and follow as soon as the new one is sound.
    void rename(ZelTrigger& trigger, const QString& name);
    void apply();

private:
    void rename_in_timers(const QString& old_name, const QString& new_name);

    ZelTriggerCondList& real_;
    std::map<const ZelTrigger*, ZelTrigger*> real_of_; ///< by draft trigger; a new one has none yet
    std::vector<ZelTrigger*> deleted_;
    std::map<const ZelTrigger*, QString> last_sound_name_; ///< of the triggers that timers have not followed yet
};
