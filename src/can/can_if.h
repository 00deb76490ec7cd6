#pragma once

#include "base/listener_list.h"
#include "can/can_frame.h"
#include "can/can_settings.h"
#include "can/protocols/message_protocol.h"
#include "interfaces/description_files.h"
#include "interfaces/scripting/env_var_source.h"
#include "interfaces/signal_if.h"

#include <QPointer>

class CanFrameReceiver;
class CanPort;
class CanScriptBinding;
class CanScriptTransport;
class CanDecodeRoutes;
class CanStatistics;
class DbSignalFeed;
class LinNode;
class ZelFrameConditionTable;

/// The interface to one CAN or LIN channel, of the type "CAN", "CAN-RX" or "LIN".
///
/// A received frame passes the acceptance filters, the trigger conditions, the database decoding, the transport
/// protocols and the script's hooks; unless a hook consumes it, it then reaches the receivers and frame subscribers.
///
/// An interface that is connected to another one runs on that one's thread. Its frames take the steps above, and then
/// join the other's at the hooks and receivers, where `CanFrame::channel` tells them apart.
class ZelCanIf : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelCanIf)

public:
    enum class Kind { can, can_receive_only, lin };

    /// Reads the group, if there is one; without one the interface is active and has no channel yet.
    ZelCanIf(Kind kind, const PnxConfigGroup* group, ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelCanIf() override;

    // The functions of the three interface types

    static std::unique_ptr<ZelSignalIf> build(const PnxConfigGroup*, ZelRuntimeHost*, ZelSignalIfNotification*);
    static std::unique_ptr<ZelSignalIf> build_receive_only(const PnxConfigGroup*, ZelRuntimeHost*,
                                                           ZelSignalIfNotification*);
    static std::unique_ptr<ZelSignalIf> build_lin(const PnxConfigGroup*, ZelRuntimeHost*, ZelSignalIfNotification*);
    static int global_init();
    static int global_exit();
    static int enumerate();
    static int list_hardware(HwUserNames& hardware);

    // The CAN list: the interfaces of all three types, in order of construction

    static std::vector<ZelCanIf*> can_interfaces();
    /// Null when there is none.
    static ZelCanIf* can_interface_at(int index);
    /// By its unique name; null as well for an interface of another type.
    static ZelCanIf* find_can_interface(const QString& name) { return dynamic_cast<ZelCanIf*>(find_by_name(name)); }
    int can_index() const;

    // Settings; changed between measurements only

    CanBusKind bus() const { return kind_ == Kind::lin ? CanBusKind::lin : CanBusKind::can; }
    bool is_lin() const { return kind_ == Kind::lin; }
    bool may_transmit() const { return kind_ != Kind::can_receive_only; }
    bool is_canfd_enabled() const { return settings_.canfd; }
    const QString& channel_name() const { return settings_.channel; }
    const CanSettings& settings() const { return settings_; }
    void set_settings(const CanSettings& settings);
    /// Takes over what a settings dialog shows, loads the files that differ and announces a change.
    /// True when anything changed.
    bool apply_configuration(bool active, const CanSettings& settings, const QStringList& database_files,
                             const QString& script_file);

    /// The active interface, itself unconnected, whose receive queue this one shares; else null.
    ZelCanIf* connected_interface() const;
    bool is_connected_to_channel() const { return connected_interface() != nullptr; }

    /// The message type that the settings name, or null. Replaced when they change, so ask anew for every use.
    const ScriptMessageProtocol* message_protocol() const { return message_protocol_.get(); }

    // Databases

    /// Replaced after the notification's `database_reload_start`; empty while none is loaded.
    const CANdbClusterList& databases() const { return description_files_.databases(); }
    QStringList database_files() const { return description_files_.paths(); }
    /// Sets identifier, flags and length from the database message of that name (bit 31 of the identifier marks an
    /// extended one, the flags are 0), else as `CanFrame::parse_id_text` does. 0, or -1 when the text is neither.
    int resolve_identifier(const QString& text, CanFrame& frame) const;

    /// The message that the message type recognises in a frame whose identifier no database has; else null.
    const CANdbMessage* find_message_by_protocol(const CanFrame& frame) const;

    // Frames, from any thread

    /// Writes the frame to the channel at once; 0, or -1 when it was refused or no measurement runs.
    /// With `lin_response_update`, a LIN interface that answers the frame's identifier replaces its answer instead.
    int send_message(const CanFrame& frame, bool lin_response_update = false);
    /// Hands a command block to the driver of the open channel; -1 when there is none or it takes none.
    int driver_send_block(int kind, std::span<const uint8_t> data);

    /// A receiver gets every frame that no hook consumed. It stays through measurements until it is removed.
    void add_receiver(CanFrameReceiver* receiver) { receivers_.add(receiver); }
    /// Waits for a `put` in progress, so the receiver may be deleted afterwards.
    void remove_receiver(CanFrameReceiver* receiver) { receivers_.remove(receiver); }

    /// Has a LIN master run that table of its databases from the next slot on; an empty name stops the schedule.
    /// 0, or -1 when there is no such table or this is no LIN master.
    int select_schedule_table(std::string_view name);

    // ZelSignalIf

    int write_configuration(PnxConfig& config) override;
    bool configure() override;
    /// Gives an interface without a channel the first one that no other interface uses.
    void resolve_channel() override;
    void describe_html(QString& text) const override;
    QStringList message_names() const override;

    bool has_source_files() const override;
    int check_files_changed() override;
    int reload_files() override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;

    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;

    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override;

    bool has_own_thread() const override { return !is_connected_to_channel(); }
    int run_init_hooks() override;
    int start_measurement() override;
    int start_thread() override;
    int stop() override;

protected:
    void release_script_objects() override;
    int run_start_hooks() override;
    int run_stop_hooks() override;
    int rt_receive() override;

private:
    void read_configuration(const PnxConfigGroup& group);
    void declare_database_env_vars();

    int open_channel();
    void build_trigger_conditions();
    int join_carrier();
    void part_from_carrier();

    /// Takes the frames that the channel has, but not many more than `limit`. True when there were any.
    bool receive_frames(std::size_t limit);
    void receive_frame(CanFrame& frame);
    bool is_accepted(const CanFrame& frame) const;
    void decode_signals(const CanFrame& frame);
    /// Runs the hooks and serves the receivers; false when a hook consumed the frame.
    bool deliver(const CanFrame& frame, CanBusKind source);
    void deliver_from_guest(const CanFrame& frame, const ZelCanIf& guest);
    void report_overrun();
    void watch_controller();

    const Kind kind_;
    const QPointer<QObject> notification_alive_;
    CanSettings settings_;
    std::unique_ptr<ScriptMessageProtocol> message_protocol_;
    ZelDescriptionFiles description_files_{*this};
    const ZelEnvVarSource database_env_vars_{this, "candb"};

    ZelListenerList<CanFrameReceiver> receivers_;

    std::unique_ptr<CanStatistics> statistics_;
    std::unique_ptr<CanPort> port_;
    std::unique_ptr<DbSignalFeed> signal_feed_;
    std::unique_ptr<CanDecodeRoutes> decode_routes_;
    std::unique_ptr<ZelFrameConditionTable> conditions_;
    std::unique_ptr<CanScriptBinding> script_binding_;
    std::unique_ptr<CanScriptTransport> transport_;
    std::unique_ptr<LinNode> lin_node_; ///< null unless this is a LIN interface

    // During a measurement
    ZelCanIf* carrier_ = nullptr;   ///< the interface whose thread this one runs on
    std::vector<ZelCanIf*> guests_; ///< the interfaces that run on this one's thread
    uint8_t channel_index_ = 0;
    int64_t latest_time_us_ = 0;
    bool overrun_reported_ = false;
};
