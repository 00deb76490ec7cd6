#pragma once

#include "interfaces/scripting/env_var_source.h"
#include "interfaces/signal_if.h"

class ZelEnvVar;

/// The program's view of itself: every environment variable as a signal "EnvVar.<name>", and for every data window an
/// action "SHOW(<identifier>)" that brings it up.
class ZelSystemIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelSystemIf)

public:
    /// What the settings dialog edits.
    struct Settings {
        bool active = false;
        QString script_file;
        QString config_file;

        bool operator==(const Settings&) const = default;
    };

    /// The entry for the registry of interface types.
    static ZelSignalIfType type();
    /// The oldest System interface, or null. Call its `reload_files` once all other interfaces and all windows have
    /// been loaded or recompiled.
    static ZelSystemIf* first();

    ZelSystemIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelSystemIf() override;

    Settings settings() const;
    /// Takes the settings over, compiling a script file that differs; true when anything changed.
    bool apply_settings(const Settings& settings);
    int write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group);

    bool has_source_files() const override;
    int check_files_changed() override;
    int reload_files() override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;

    int add_script_definitions() override { return 0; }
    /// Accepts the hooks of all interface types; none of them ever runs.
    int bind_hooks(std::string_view /*hook_name*/, ZelSignalIfCompiler* /*compiler*/) override { return 0; }

    int read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value) override;
    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override;

    /// The channel "System Events", which stays empty.
    int packet_channel_count() const override { return 1; }
    ZelPacketSource* packet_channel(int index) override;

    int start_order() const override;
    int start_measurement() override;
    int stop() override;

private:
    void set_config_file(const QString& path);

    void map_environment_variables();
    void map_environment_variable(const ZelEnvVar& variable);
    void create_show_triggers();
    void set_variable(const ZelSignal& signal, const ZelSignalValue& value);
    void release_variables();

    QString config_file_;
    const ZelEnvVarSource source_;
    std::unique_ptr<ZelPacketSource> packet_source_;
};
