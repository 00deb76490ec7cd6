#pragma once

#include "interfaces/notification.h"

#include <memory>
#include <vector>

class PnxConfigGroup;
class ZelSignalIf;

/// Owns the configuration's interfaces and their notification object. It changes only between measurements.
class ZelInterfaceSet {
public:
    /// Each has a real-time thread and its events; a test bench never needs more. No more are made.
    static constexpr std::size_t most_interfaces = 64;

    explicit ZelInterfaceSet(ZelRuntimeHost& host);
    ~ZelInterfaceSet();

    ZelSignalIfNotification& notification() { return notification_; }

    /// With its defaults when `group` is null. Answers null for a type that is not registered, and when the set is
    /// full.
    ZelSignalIf* create(const QString& type_name, const PnxConfigGroup* group);
    /// Announces the interface's end and deletes it.
    void remove(const ZelSignalIf& interface);
    void clear();
    bool is_full() const { return interfaces_.size() >= most_interfaces; }

    bool any_active() const;
    bool can_compile() const;
    /// Reloads the files of the active interfaces, up to the first that fails, and then the System interface's.
    bool reload_files();
    /// Lets the first System interface see the variables and windows that exist now. True without one.
    bool reload_system_interface();

private:
    ZelSignalIfNotification notification_;
    std::vector<std::unique_ptr<ZelSignalIf>> interfaces_;
};
