#pragma once

#include "interfaces/signal_if.h"
#include "platform/serial_port.h"

#include <span>
#include <string_view>

struct ScriptNativeBinding;

/// What the settings dialog of the two serial interfaces edits.
struct SerialIfSettings {
    /// For the ECU monitor only. The two files are kept for the user; nothing is read from them.
    struct Target {
        bool use_kline = true; ///< the adapter echoes every byte that is sent
        bool motorola = false;
        QString db_file;
        QString map_file;

        bool operator==(const Target&) const = default;
    };

    bool active = false;
    QString script_file;
    platform::SerialSettings line;
    std::optional<Target> target;

    bool operator==(const SerialIfSettings&) const = default;
};

/// The settings and the configuration keys that the interfaces on a serial port share.
class ZelSerialIf : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelSerialIf)

public:
    SerialIfSettings settings() const { return {is_active(), script_file(), line_, target_}; }
    /// Takes the settings over, compiling a script file that differs; true when anything changed.
    bool apply_settings(const SerialIfSettings& settings);

    void read_configuration(const PnxConfigGroup& group);
    int write_configuration(PnxConfig& config) override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;

protected:
    ZelSerialIf(const QString& type_name, std::optional<SerialIfSettings::Target> target, ZelRuntimeHost* host,
                ZelSignalIfNotification* notification);

    /// Compiles the type's script header and binds its natives; a failure is logged under `class_name`.
    int add_definitions(const char* class_name, std::string_view declarations,
                        std::span<const ScriptNativeBinding> natives);
    void log_opening(const QString& port) const;
    void log_serial_error(const QString& reason) const;

private:
    platform::SerialSettings line_;
    std::optional<SerialIfSettings::Target> target_;
};

/// Appends the types "Serial" and "RawSerial".
void register_serial_interface_types(ZelSignalIfRegistry& registry);
