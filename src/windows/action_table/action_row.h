#pragma once

#include "windows/action_table/row_job.h"

#include <memory>

class PnxConfigGroup;
class ZelTrigger;
class ZelTriggerConsumer;

/// One row of the send or replay window: the values of its cells, and the job that they set up. The table only shows
/// it, so a row keeps running while it is moved. GUI thread only.
class ZelActionRow : public QObject {
    Q_OBJECT

public:
    /// The first column of every such table.
    static constexpr int channel_column = 0;

    explicit ZelActionRow(std::unique_ptr<ZelRowJob> job);
    ~ZelActionRow() override;

    ZelRowJob& job() const { return *job_; }

    /// The text in one of the window type's own columns.
    virtual QString text(int column) const = 0;
    /// The label of the row's button is red then.
    virtual bool is_marked() const { return false; }

    virtual void set_channel(ZelCanIf* channel) { job_->set_channel(channel); }
    /// Where the row uses the interface of that unique name, it takes the replacement: null, or the same one anew.
    virtual void replace_interface(const QString& name, ZelCanIf* replacement);

    const QString& comment() const { return comment_; }
    void set_comment(const QString& comment) { comment_ = comment; }

    ZelTrigger* trigger() const;
    /// The job's `send` is called whenever this trigger becomes set. Null for none.
    void set_trigger(ZelTrigger* trigger);
    /// The trigger's present name, or `no_trigger_text`.
    QString trigger_text() const;
    static QString no_trigger_text() { return " --- "; }

    /// The base has the comment and the trigger, which come last.
    virtual void write_configuration(PnxConfigGroup& group) const;
    virtual void read_configuration(const PnxConfigGroup& group);

protected:
    /// Empty for null.
    static QString channel_text(const ZelCanIf* channel);
    static bool has_name(const ZelCanIf* channel, const QString& name);

private:
    std::unique_ptr<ZelRowJob> job_;
    std::unique_ptr<ZelTriggerConsumer> trigger_consumer_; ///< calls the job, so it goes first
    QString comment_;
};
