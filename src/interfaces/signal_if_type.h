#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>

class HwUserNames;
class PnxConfigGroup;
class QWidget;
class ZelRuntimeHost;
class ZelSignalIf;
class ZelSignalIfNotification;

/// A kind of interface. Fill it with designated initialisers; every function is optional.
struct ZelSignalIfType {
    /// Makes an interface and, when `group` is not null, lets it read its configuration.
    using Factory = std::function<std::unique_ptr<ZelSignalIf>(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                                               ZelSignalIfNotification* notification)>;
    /// Runs the modal settings dialog and applies it; true when the user accepted it.
    using SettingsDialog = std::function<bool(ZelSignalIf& interface, QWidget* parent)>;

    QString name; ///< also the name of its groups in a configuration file
    QString title{};
    QString description{};
    Factory factory{};
    std::function<int()> global_init{}; ///< at program start
    std::function<int()> global_exit{}; ///< at program end
    std::function<int()> enumerate{};   ///< before every measurement
    std::function<void(HwUserNames&)> list_hardware{};
    SettingsDialog settings_dialog{};

    int call_global_init() const;
    int call_global_exit() const;
    int call_enumerate() const;
    void call_list_hardware(HwUserNames& hardware) const;
};

/// The factory of an interface class whose constructor takes the host and the notification and which reads its stored
/// group in a public `read_configuration`.
template <class Interface>
std::unique_ptr<Interface> make_interface(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                          ZelSignalIfNotification* notification)
{
    auto interface = std::make_unique<Interface>(host, notification);
    if (group)
        interface->read_configuration(*group);
    return interface;
}

/// The interface types in registration order, which is also the order of the menus.
class ZelSignalIfRegistry {
public:
    /// The program's registry.
    static ZelSignalIfRegistry& global();

    void append(ZelSignalIfType type);
    /// Lets a dialog library add the dialog to a type that its widget-free library registered. False for no such type.
    bool set_settings_dialog(const QString& type_name, ZelSignalIfType::SettingsDialog dialog);

    const std::deque<ZelSignalIfType>& types() const { return types_; }
    /// The first type of exactly that name, or null.
    const ZelSignalIfType* find(const QString& type_name) const;

    /// These call the hook of every type in order; a hook that fails does not hold up the others.
    void call_global_init() const;
    void call_global_exit() const;
    void call_enumerate() const;
    void call_list_hardware(HwUserNames& hardware) const;

private:
    std::deque<ZelSignalIfType> types_;
};
