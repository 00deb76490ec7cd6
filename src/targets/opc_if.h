#pragma once

#include "interfaces/signal_if.h"
#include "targets/opc_client_api.h"

#include <QCoreApplication>

#include <mutex>
#include <vector>

class ScriptCall;
struct OpcClientLibrary;
class ZelChannelSignal;

/// One configured item of the server, at a fixed address from connect to stop: the library hands it back with every
/// change.
struct OpcItem {
    uint32_t index = 0;
    QString name;
    QString description;
    uint16_t type = 0;
    int32_t handle = -1;

    /// Set between connect and stop, read by the notifications.
    ZelSignal* signal = nullptr;
    class ZelOpcWtIf* owner = nullptr;

    std::mutex mutex; ///< guards the three values
    int32_t int_value = 0;
    double double_value = 0;
    QString text_value;
    bool has_text = false;
};

/// What the settings dialog edits.
struct OpcSettings {
    bool active = false;
    QString script_file;
    bool connect_to_remote_host = false;
    QString host_name;
    QString server_name;
    QStringList item_names;

    bool operator==(const OpcSettings&) const = default;
};

/// An item as the item browser lists it.
struct OpcServerItem {
    QString name;
    QString type;
    QString description;
};

/// The interface "OPCCLIENT": the items of one server as signals "OPCSERVER.<item>", which follow the server's
/// changes, and script functions that read and write them.
///
/// The library reports changes on a thread of its own, concurrently with the script and the windows; `stop` refuses
/// further ones and waits for those in progress before the group goes.
class ZelOpcWtIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelOpcWtIf)

public:
    static constexpr auto type_key = "OPCCLIENT";
    static constexpr const char* signal_prefix = "OPCSERVER.";
    /// The most items that a stored count makes beyond the entries stored with it.
    static constexpr int max_items = 65536;

    ZelOpcWtIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelOpcWtIf() override;

    static int global_init();
    static int global_exit();
    /// The servers on a host, or on this machine for an empty name, in the library's order.
    static QStringList scan_servers(const QString& host);
    /// The items of a server with their types and descriptions; empty when it cannot be reached.
    static std::vector<OpcServerItem> browse_items(const QString& host, const QString& server);

    OpcSettings settings() const;
    /// Takes the settings over, compiling a script file that differs and rebuilding the item signals when the items
    /// changed; true when anything changed, which is announced unless `announce` is false.
    bool apply_settings(const OpcSettings& settings, bool announce = true);
    /// Types and descriptions, in item order.
    std::vector<std::pair<uint16_t, QString>> item_details() const;

    /// Takes over a stored group; `make_interface` calls it for a new interface.
    void read_configuration(const PnxConfigGroup& group);
    int write_configuration(PnxConfig& config) override;
    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;
    std::unique_ptr<ZelSignal> create_signal(const QString& name, uint32_t flags) override;
    int run_init_hooks() override;
    /// Connects when it can; an unreachable server is logged and the measurement still starts.
    int start_measurement() override;
    int stop() override;

    bool is_connected() const { return server_ != -1; }

    /// Called by the library for every change of an item's value.
    static void data_changed(int32_t group, void* item, const OpcVariant* value, uint32_t, uint32_t, uint32_t);

protected:
    int run_start_hooks() override;
    int run_stop_hooks() override;

private:
    void rebuild_item_signals(bool notify);
    void replace_items(const QStringList& names);
    void connect_items();
    void deliver(OpcItem& item, const OpcVariant& value);
    static void store(OpcItem& item, const OpcVariant& value);
    OpcItem* item(int32_t id) const;
    /// The last value of an item; 0 for none.
    double double_value(int32_t id) const;

    int handle_by_name(std::string_view name) const;
    int set_value(int32_t id, const OpcVariant& value) const;
    int set_number(int32_t id, bool as_double, double number) const;
    int get_string(ScriptCall& call);
    int update(int32_t id);

    const OpcClientLibrary* library_ = nullptr;
    bool connect_to_remote_host_ = false;
    QString host_name_;
    QString server_name_;
    int32_t server_ = -1;
    int32_t group_ = -1;
    std::vector<std::unique_ptr<OpcItem>> items_;
    /// Records replaced while connected, which the library may still name until the stop.
    std::vector<std::unique_ptr<OpcItem>> retired_items_;
};
