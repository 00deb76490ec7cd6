#include "windows/action_table/action_row.h"

#include "can/can_if.h"
#include "config/config_group.h"
#include "interfaces/triggers/trigger_list.h"

ZelActionRow::ZelActionRow(std::unique_ptr<ZelRowJob> job) : job_(std::move(job)) {}

ZelActionRow::~ZelActionRow() = default;

void ZelActionRow::replace_interface(const QString& name, ZelCanIf* replacement)
{
    if (has_name(job_->channel(), name))
        set_channel(replacement);
}

ZelTrigger* ZelActionRow::trigger() const
{
    return trigger_consumer_ ? trigger_consumer_->trigger() : nullptr;
}

void ZelActionRow::set_trigger(ZelTrigger* trigger)
{
    if (trigger == this->trigger())
        return;
    trigger_consumer_.reset();
    trigger_consumer_ = std::make_unique<ZelTriggerConsumer>(trigger, "TableButton", [job = job_.get()](bool is_set) {
        if (is_set)
            job->send();
    });
}

QString ZelActionRow::trigger_text() const
{
    return trigger() ? trigger()->name() : no_trigger_text();
}

void ZelActionRow::write_configuration(PnxConfigGroup& group) const
{
    group.write_string_twice("comment", comment_);
    group.write_string("trigger", trigger_text());
}

void ZelActionRow::read_configuration(const PnxConfigGroup& group)
{
    comment_ = group.read_string("comment");
    set_trigger(global_trigger_list().find(group.read_string("trigger", no_trigger_text())));
}

QString ZelActionRow::channel_text(const ZelCanIf* channel)
{
    return channel ? channel->display_name() : QString();
}

bool ZelActionRow::has_name(const ZelCanIf* channel, const QString& name)
{
    return channel && channel->name() == name;
}
