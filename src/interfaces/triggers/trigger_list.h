#pragma once

#include "interfaces/triggers/trigger.h"

#include <QObject>
#include <QStringList>

#include <memory>

class PnxConfigGroup;

/// Owns the triggers, the built-in "Running" first. It changes only on the GUI thread, between measurements.
class ZelTriggerList : public QObject {
    Q_OBJECT

public:
    ZelTriggerList();

    /// Set from the end of a measurement's start to the begin of its stop.
    ZelTrigger& running() const { return *triggers_.front(); }

    ZelTrigger& add(const QString& name, const QString& comment = {});
    void rename(ZelTrigger& trigger, const QString& name);
    /// Deletes the trigger, unless it is built in.
    void remove(ZelTrigger* trigger);
    /// Deletes all that are not built in.
    void clear();

    /// The first of exactly that name, or null.
    ZelTrigger* find(const QString& name) const;
    QStringList names() const;
    int count() const { return int(triggers_.size()); }
    auto begin() const { return triggers_.begin(); }
    auto end() const { return triggers_.end(); }

    void write_configuration(PnxConfigGroup& group) const;
    /// Adds the stored triggers to those present.
    void read_configuration(const PnxConfigGroup& group);

signals:
    /// The trigger is about to be deleted.
    void trigger_removed(ZelTrigger* trigger);
    void trigger_renamed();

private:
    std::vector<std::unique_ptr<ZelTrigger>> triggers_;
};

ZelTriggerList& global_trigger_list();
