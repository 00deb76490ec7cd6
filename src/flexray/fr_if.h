#pragma once

#include "base/packet.h"
#include "base/packet_source.h"
#include "can/acceptance_filter.h"
#include "flexray/flexray_driver.h"
#include "interfaces/description_files.h"
#include "interfaces/signal_if.h"

#include <memory>

struct BusStatisticSignals;
class DbSignalFeed;
class FrScriptBinding;
class PhCluster;
class PhController;
class PhWorkspace;
class ZelEvent;
class ZelFrameConditionTable;

/// What the settings dialog of a FlexRay interface shows and hands back.
struct FrSettings {
    bool active = false;
    QString channel;
    QString script_file;
    QStringList description_files;
    CanAcceptanceFilter filter;
    bool coldstart = false;
    bool wakeup = false;
    bool monitoring = false;
    /// The controller configuration comes from the CHI file, or else from a FIBEX cluster and controller or the
    /// driver's own parameter lists.
    bool use_chi = false;
    bool use_cluster_fibex = false;
    bool use_controller_fibex = false;
    QString chi_file;
    QString fibex_cluster_name;    ///< "layer::cluster"
    QString fibex_controller_name; ///< "layer::ECU::controller"
    FrParameterList cluster_parameters;
    FrParameterList controller_parameters;
};

/// The interface to one FlexRay card, of the type "FlexRay".
///
/// A received frame passes the filter, the trigger conditions, the database decoding and the packet trace, then the
/// script's hooks; unless a hook consumes it, it then reaches the frame subscribers.
class ZelFrIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelFrIf)

public:
    static constexpr const char* type_key = "FlexRay";

    ZelFrIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelFrIf() override;

    static ZelSignalIfType type();
    /// The names of the cards present, "FlexCard #1".
    static QStringList list_cards();

    // Settings; changed between measurements only

    FrSettings settings() const;
    /// Takes over what the settings dialog shows, loads the files that differ and announces a change.
    /// True when anything changed.
    bool apply_configuration(const FrSettings& settings);
    /// The global descriptions of whole networks, or null.
    const PhWorkspace* description_workspace() const;

    const CANdbClusterList& databases() const { return description_files_.databases(); }
    FlexRayDriver& driver() const { return *driver_; }

    /// The text that programs the card's controller at the start.
    QString controller_configuration() const;

    // From the thread that runs the script

    /// 0, or -1 when the card refused it.
    int send_message(const FrFrame& frame);
    int bus_on();
    int bus_off();

    // ZelSignalIf

    /// Takes over a stored group; `make_interface` calls it for a new interface.
    void read_configuration(const PnxConfigGroup& group);
    int write_configuration(PnxConfig& config) override;
    void describe_html(QString& text) const override;
    QStringList message_names() const override;

    bool has_source_files() const override;
    int check_files_changed() override;
    int reload_files() override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;

    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;

    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override;

    int packet_channel_count() const override { return 1; }
    ZelPacketSource* packet_channel(int index) override;

    int run_init_hooks() override;
    int start_measurement() override;
    int stop() override;

protected:
    void release_script_objects() override;
    int rt_receive() override;

private:
    void build_trigger_conditions();
    const PhCluster* find_fibex_cluster() const;
    const PhController* find_fibex_controller() const;
    int open_card(const QString& configuration);
    void close_card();
    /// Answers how many frames it took.
    std::size_t receive_frames(std::size_t limit);
    void receive_frame(const FrFrame& frame);
    void publish_packet(const FrFrame& frame);

    const QPointer<QObject> notification_alive_;
    ZelDescriptionFiles description_files_{*this};
    CanAcceptanceFilter filter_;
    std::unique_ptr<FlexRayDriver> driver_;
    bool coldstart_ = false;
    bool wakeup_ = false;
    bool monitoring_ = false;
    bool use_chi_ = false;
    bool use_cluster_fibex_ = false;
    bool use_controller_fibex_ = false;
    QString channel_;
    QString chi_file_;
    QString fibex_cluster_name_;
    QString fibex_controller_name_;

    std::unique_ptr<BusStatisticSignals> statistics_;
    std::unique_ptr<DbSignalFeed> signal_feed_;
    std::unique_ptr<ZelFrameConditionTable> conditions_;
    std::unique_ptr<FrScriptBinding> script_binding_;

    ZelPacketFormat packet_format_;
    ZelPacketSource packet_source_;
    ZelPacket packet_;

    // During a measurement
    std::unique_ptr<ZelEvent> notification_event_;
    FrFrame frame_;
};
