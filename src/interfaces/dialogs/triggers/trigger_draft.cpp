/*
 * Copies the real triggers and conditions into a draft and writes them back in `apply`. Conditions
 * point at triggers by address, so each copy translates the pointer through a map to the
 * counterpart on the other side. Timer conditions hold trigger names instead, so a rename has to
 * be carried into their data as well.
 */
#include "interfaces/dialogs/triggers/trigger_draft.h"

namespace {

using TriggerMap = std::map<const ZelTrigger*, ZelTrigger*>;

void copy_conditions(ZelTriggerCondList& from, ZelTriggerCondList& to, const TriggerMap& counterparts)
{
    to.clear();
    for (const ZelTriggerCond& condition : from) {
        to.add({condition.name, condition.comment, condition.action,
                condition.trigger ? counterparts.at(condition.trigger) : nullptr,
                condition.data ? condition.data->clone() : nullptr});
    }
}

} // namespace

TriggerDraft::TriggerDraft(ZelTriggerCondList& real_conditions) : real_(real_conditions)
{
    TriggerMap draft_of;
    for (const auto& real : real_.triggers()) {
        // The built-in trigger is matched with the draft's own one instead of being added a second
        // time.
        ZelTrigger& draft = real->is_built_in() ? triggers.running() : triggers.add(real->name());
        draft.set_comment(real->comment());
        if (real->is_set())
            draft.set();
        draft_of[real.get()] = &draft;
        real_of_[&draft] = real.get();
    }
    copy_conditions(real_, conditions, draft_of);

    connect(&triggers, &ZelTriggerList::trigger_removed, this, [this](const ZelTrigger* draft) {
        last_sound_name_.erase(draft);
        // A trigger created in the draft has no entry here, so deleting it again leaves nothing
        // for `apply` to remove.
        if (const auto entry = real_of_.extract(draft))
            deleted_.push_back(entry.mapped());
    });
}

bool TriggerDraft::has_sound_name(const ZelTrigger& trigger) const
{
    return !trigger.name().isEmpty() && std::ranges::count(triggers, trigger.name(), &ZelTrigger::name) == 1;
}

void TriggerDraft::rename(ZelTrigger& trigger, const QString& name)
{
    // An older entry stays. Renaming A to B while another trigger is B stores A; renaming on to C
    // keeps that A, and timers that name A go straight to C, while those that name B are
    // untouched.
    last_sound_name_.try_emplace(&trigger, trigger.name());
    trigger.set_name(name);
    if (has_sound_name(trigger))
        rename_in_timers(last_sound_name_.extract(&trigger).mapped(), name);
}

void TriggerDraft::rename_in_timers(const QString& old_name, const QString& new_name)
{
    for (ZelTriggerCond& condition : conditions) {
        auto* timer = dynamic_cast<ZelTriggerCondTimerData*>(condition.data.get());
        if (!timer)
            continue;
        for (QString* name : {&timer->inp_trigger, &timer->cancel_trigger}) {
            if (!name->isEmpty() && *name == old_name)
                *name = new_name;
        }
    }
}

void TriggerDraft::apply()
{
    // These names became sound when the other trigger that had them was renamed or deleted.
    for (const auto& [draft, old_name] : std::exchange(last_sound_name_, {}))
        rename_in_timers(old_name, draft->name());
    // Removal comes before adding and renaming, so a deleted trigger's name has left the real list
    // when another one takes it.
    for (ZelTrigger* real : std::exchange(deleted_, {}))
        real_.triggers().remove(real);
    for (const auto& draft : triggers) {
        // For a new trigger this inserts a null entry. Filling it through the reference completes
        // the map, which `copy_conditions` needs because `at` throws for a missing trigger.
        ZelTrigger*& real = real_of_[draft.get()];
        if (!real)
            real = &real_.triggers().add(draft->name());
        real_.triggers().rename(*real, draft->name());
        real->set_comment(draft->comment());
    }
    copy_conditions(conditions, real_, real_of_);
}
