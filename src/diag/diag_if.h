#pragma once

#include "base/memory_image.h"
#include "base/symbol_map.h"
#include "diag/diag_description_set.h"
#include "interfaces/signal_if.h"

#include <QDateTime>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DiagFrameReceiver;
class DiagGeneratedScript;
class DiagReaderLog;
class DiagSignal;
class EcuMaster;
class ScriptCall;
class ZelCanIf;
struct DiagDtoList;

/// Measures, calibrates and diagnoses one ECU over XCP, CCP or KWP 2000, through a CAN or UDP interface of the
/// configuration that it finds by name at the start.
///
/// Its signals come from the entities that the user picked in its A2L and ODX files. Signals on a raster are sent by
/// the ECU in DAQ lists and reach their consumers on the bus's thread; the others are polled, and written, on the
/// interface's own thread. It keeps a shadow of the ECU's memory segments.
class ZelDiagIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelDiagIf)

public:
    static constexpr const char* type_key = "Diag";
    static constexpr std::size_t transfer_buffer_size = 8192;

    /// What the settings dialog edits. The description set and the references are the dialog's own copies when it
    /// changed them, else null.
    struct Settings {
        bool active = false;
        bool use_seed_key = false;
        bool generate_output_files = false;
        ZelFailAction fail_action = ZelFailAction::stop_measurement;
        int reconnect_time = 30;
        QString channel_name;
        QString symbol_file;
        QString dll_file;
        QString dbc_file;
        QString atab_file;
        QString gen_suppl_file;
        QString script_file;
        QString options;
        QStringList description_files;
        std::shared_ptr<DiagDescriptionSet> description_set;
        std::shared_ptr<PhList<PhEntityRef>> entity_refs;
        /// The variant chosen in the interface's own description set; null keeps the present one.
        PhRef<PhLayer> group;
    };

    /// The entry for the registry of interface types.
    static ZelSignalIfType type();

    ZelDiagIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelDiagIf() override;

    // Configuration

    Settings settings() const;
    /// Takes the dialog's settings over, reloading and rebinding what they change; true when anything changed.
    bool apply_settings(const Settings& settings);
    /// Takes over a stored group; `make_interface` calls it for a new interface.
    int read_configuration(const PnxConfigGroup& group);
    int write_configuration(PnxConfig& config) override;
    /// Evaluates an options text, "protocol=kwp2000;canrx_id=0x7E8;cantx_id=07e0h".
    void parse_options(const QString& options);
    /// "0x1f" and "01fh" are hexadecimal, anything else decimal; 0 for what is no number.
    static uint32_t parse_option_number(const QString& text);

    const QString& channel_name() const { return channel_name_; }
    void set_channel_name(const QString& name) { channel_name_ = name; }
    const QString& options() const { return options_; }
    /// Takes the text and evaluates it.
    void set_options(const QString& options);
    const QString& symbol_file() const { return symbol_file_; }
    const QString& dll_file() const { return dll_file_; }
    void set_dll_file(const QString& path) { dll_file_ = path; }
    const QString& dbc_file() const { return dbc_file_; }
    const QString& atab_file() const { return atab_file_; }
    const QString& gen_suppl_file() const { return gen_suppl_file_; }
    void set_output_files(const QString& dbc_file, const QString& atab_file, const QString& suppl_file);
    bool use_seed_key() const { return use_seed_key_; }
    void set_use_seed_key(bool on) { use_seed_key_ = on; }
    bool generate_output_files() const { return generate_output_files_; }
    void set_generate_output_files(bool on) { generate_output_files_ = on; }
    bool setup_interface() const { return setup_interface_; }
    bool script_for_gateway() const { return script_for_gateway_; }
    bool script_for_jovix() const { return script_for_jovix_; }

    // Descriptions, GUI thread

    QStringList description_files() const;
    /// Takes the list and loads the files.
    int set_description_files(const QStringList& paths);
    /// Takes the user's measurement list and binds it.
    void set_entity_refs(PhList<PhEntityRef> references);
    const PhList<PhEntityRef>& entity_refs() const { return *entity_refs_; }
    /// Null until the first load.
    const DiagDescriptionSet* description_set() const { return description_set_.get(); }
    PhLayer* selected_group() const;
    /// Makes the layer of that name the group, or none when there is none, and rebinds.
    void restore_group(const QString& name);
    /// Makes another layer the group: its protocol, its signals and its pages.
    void select_group(PhLayer* group);
    PhLogListener* reader_log() const;
    const PhRef<PhProtocol>& options_protocol() const { return options_protocol_; }
    bool descriptions_loaded() const { return descriptions_loaded_; }
    bool symbols_loaded() const { return symbols_loaded_; }

    int load_description_files();
    int read_description_file(DiagDescriptionSet& set, const QString& path);
    int bind_entity_refs();
    void unbind_signals();
    int read_symbol_file();
    int rebuild_memory_pages();
    void set_symbol_file(const QString& path) { symbol_file_ = path; }

    bool has_source_files() const override;
    int check_files_changed() override;
    int reload_files() override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;

    // Memory

    MemoryImage* memory_image() override { return &shadow_image_; }
    const MemoryImage& shadow_image() const { return shadow_image_; }
    const ZelSymbolMap& symbol_map() const { return symbol_map_; }
    /// The protocol handler, from the first start step to the stop; null otherwise.
    EcuMaster* protocol_handler() const { return handler_.get(); }

    void start_upload() { upload_active_ = true; }
    void cancel_upload() { upload_active_ = false; }
    bool is_upload_active() const { return upload_active_; }

    // Signals and script

    std::unique_ptr<ZelSignal> create_signal(const QString& name, uint32_t flags) override;
    int add_script_definitions() override;
    int bind_hooks(std::string_view /*hook_name*/, ZelSignalIfCompiler* /*compiler*/) override { return -1; }
    int read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value) override;
    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override;
    int get_value(ZelSignalRegistration& registration, ZelSignalValue& value);
    int set_value(ZelSignalRegistration& registration, const ZelSignalValue& value);

    /// The script's word and long accesses take the ECU's memory as big endian.
    bool is_big_endian() const { return true; }
    /// A protocol handler's result as a communication status.
    static int map_master_result(int result);

    // Measurement

    int start_order() const override { return 10; }
    bool is_dependent() const override { return true; }
    int run_init_hooks() override;
    int start_measurement() override;
    int stop() override;
    /// Sends a protocol packet through the bound bus interface; 0 without one.
    int send_frame(std::span<const uint8_t> bytes);
    /// The frames sent since the generated script was opened.
    const DiagGeneratedScript* generated_script() const { return generated_script_.get(); }

protected:
    int run_start_hooks() override;
    int run_stop_hooks() override;

private:
    friend class DiagDaqEntry;

    void write_entity_refs(PnxConfigGroup& group) const;
    void read_entity_refs(const PnxConfigGroup& group);
    void clear_options_protocol();

    // Binding
    /// The group and its first protocol, without binding.
    void set_group(PhLayer* group);
    /// Reads the files; a stored group name, when given, chooses the group (found or not) before anything is bound.
    int load_description_files(const std::optional<QString>& stored_group);
    PhLayer* find_stored_group(const QString& name) const;
    void bind_signal(PhEntityRef& reference, const PhList<PhRaster>* rasters);
    void update_address(DiagSignal& signal);
    void announce_configuration_changed();
    void set_description_set(std::unique_ptr<DiagDescriptionSet> set);

    // Measurement
    void bind_bus_interface();
    void choose_protocol();
    void create_handler();
    void subscribe(uint32_t identifier);
    void create_daq_lists();
    void register_daq_signals();
    int open_communication();
    void write_dto_files();
    /// The handler's lists as the ECU was set up.
    std::vector<DiagDtoList> dto_lists() const;
    // On UDP
    int send_datagram(std::span<const uint8_t> bytes);
    void accept_udp_sender(DiagFrameReceiver& receiver) const;
    void release_measurement();
    PhByteOrder protocol_byte_order() const;

    // Values and natives
    struct Transfer;
    /// What a value's transfer needs; none, with the status to answer, when there is nothing to transfer.
    std::optional<Transfer> prepare_transfer(ZelSignalRegistration& registration, int& status);
    int transfer_result(int master_result, const ZelSignal& signal, bool writing);
    bool handler_ready() const;
    int read_target(uint32_t address, std::span<uint8_t> bytes);
    int write_target(uint32_t address, std::span<const uint8_t> bytes);
    void read_memory_native(ScriptCall& call);

    QString channel_name_;
    QString symbol_file_;
    QString dll_file_;
    QString dbc_file_;
    QString atab_file_;
    QString gen_suppl_file_;
    QString options_;

    struct DescriptionFile {
        QString path;
        QDateTime modified{};
    };
    std::vector<DescriptionFile> description_files_;
    QDateTime symbol_file_time_;
    bool symbols_loaded_ = false;
    bool descriptions_loaded_ = false;
    bool generate_output_files_ = false;
    bool use_seed_key_ = false;
    bool setup_interface_ = false;
    bool script_for_gateway_ = false;
    bool script_for_jovix_ = false;
    std::atomic<bool> upload_active_ = false;

    ZelCanIf* can_if_ = nullptr;
    ZelSignalIf* udp_if_ = nullptr; ///< a `ZelUdpIf`
    std::map<uint32_t, std::unique_ptr<DiagFrameReceiver>> frame_receivers_;
    std::unique_ptr<EcuMaster> handler_;
    std::unique_ptr<DiagGeneratedScript> generated_script_;
    std::array<uint8_t, transfer_buffer_size> transfer_buffer_{};
    int value_retries_ = 0;

    ZelSymbolMap symbol_map_;
    MemoryImage shadow_image_{0, 0xffffffff};
    std::unique_ptr<DiagDescriptionSet> description_set_;
    std::unique_ptr<DiagReaderLog> reader_log_;
    std::shared_ptr<PhList<PhEntityRef>> entity_refs_;
    PhRef<PhProtocol> options_protocol_;
};
