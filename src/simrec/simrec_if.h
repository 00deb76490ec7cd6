#pragma once

#include "base/timer_wheel.h"
#include "interfaces/signal.h"
#include "interfaces/signal_if.h"
#include "simrec/data_file.h"
#include "simrec/record_queue.h"

#include <QDateTime>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class ScriptTrigger;
class ZelVideoEngine;
class ZelVideoOutput;

/// The interface "SimRec": replays a recorded data file as signals, one line every 10 ms on the timer wheel, and beside
/// it one video stream: a file played in the video window, a camera recorded into an AVI file, or a camera whose
/// newest frame a script saves. The two are not kept in step; a script that needs them aligned compares the video
/// time with the data and uses the video functions.
class ZelSimRecIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelSimRecIf)

public:
    static constexpr auto type_key = "SimRec";

    /// Stored as its number.
    enum class VideoMode { disabled = 0, replay = 1, capture = 2, grabber = 3 };

    /// What the settings dialog edits.
    struct Settings {
        bool active = false;
        VideoMode video_mode = VideoMode::disabled;
        QString data_file;
        QString video_file;
        QString script_file;
        QString compressor;
        QString capture_device;
    };

    /// A column of the data file.
    struct Column {
        QString name;                   ///< as the header names it; empty for a column without signal
        ZelSignal* signal = nullptr;    ///< "replay." + name
        std::optional<uint32_t> offset; ///< of its member in the script's record, while a "DataRecord" hook has one
    };

    /// The entry for the registry of interface types.
    static ZelSignalIfType type();

    ZelSimRecIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelSimRecIf() override;

    Settings settings() const;
    /// Takes the settings over, as the settings dialog gives them back; true when anything changed.
    bool apply_settings(const Settings& settings);
    VideoMode video_mode() const { return video_mode_; }
    ZelVideoEngine& video_engine() const { return *engine_; }
    const std::vector<Column>& columns() const { return columns_; }

    /// Takes over a stored group; `make_interface` calls it for a new interface.
    void read_configuration(const PnxConfigGroup& group);
    int write_configuration(PnxConfig& config) override;
    bool has_source_files() const override;
    int check_files_changed() override;
    int reload_files() override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;

    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;
    std::unique_ptr<ZelSignal> create_signal(const QString& name, uint32_t flags) override;

    int start_order() const override { return 10; }
    int start_measurement() override;
    int start_thread() override;
    int stop() override;

    // The data file

    /// Reads the header into signals and columns; -1 when the file cannot be read.
    int read_data_file();
    /// 0, -1 without a name, -2 when the file cannot be opened.
    int open_data_file();
    void close_data_file();
    /// Reads and delivers one line: 0, -1 without an open file or after a malformed number, -2 at the end.
    int replay_data_line();
    /// One tick of the replay: a line, unless paused or past the data's end, and the video signals. The result of the
    /// line: 0, or where the data have just ended, -1 or -2.
    int replay_step();
    /// Checks that the video file can be read and notes its time; 0.
    int check_video_file();

    // The video window, on the GUI thread. A window is any object that has an output.

    void register_video_window(const QObject* window, ZelVideoOutput* output);
    void unregister_video_window(const QObject* window);
    void resize_video_window(const QObject* window, QSize size);
    const QObject* video_window() const { return video_window_; }

protected:
    void release_script_objects() override;

private:
    class ReplayTimer final : public ZelTimerEntry {
    public:
        explicit ReplayTimer(ZelSimRecIf& owner) : owner_(owner) {}
        void expired(uint32_t, uint32_t) override { owner_.replay_step(); }

    private:
        ZelSimRecIf& owner_;
    };

    void create_video_signals();
    ZelSignal& add_video_signal(const QString& name, ZelSignalType type);
    void take_column(const QString& name);
    void setup_video(bool for_start);
    void open_replay();
    /// Opens the replay anew when its file has changed on disk since the replay opened it.
    void reopen_changed_replay();
    /// Opens the data file past its header and arms the replay; -3 when the file has no first line.
    int start_replay();
    /// A capture or a grabber is open, running or not.
    bool is_recording() const;
    /// The capture device as the messages name it.
    QString device_text() const;
    /// Tells where the camera stopped delivering pictures during the measurement.
    void report_source_end();
    void update_video_signals();
    int ask_about_change(const QString& question, int (ZelSimRecIf::*reload)(), QDateTime& stamp, const QDateTime& time,
                         bool& reloaded);
    void unbind_columns();
    void deliver_record();
    /// Tells how many lines did not reach the hook, where it fell behind.
    void report_lost_records();

    QString data_file_;
    QString video_file_;
    QString capture_device_;
    QString compressor_;
    QDateTime data_file_stamp_;
    QDateTime video_file_stamp_;
    /// The video file's last-modified time when the replay opened it.
    QDateTime replay_opened_stamp_;
    bool data_loaded_ = false;
    bool video_checked_ = false;
    std::atomic<bool> data_paused_ = false;
    /// The replay read the last line it will: the file ended or held a malformed number. Only the timer's thread
    /// reads it during a measurement.
    bool data_ended_ = false;
    ReplayTimer replay_timer_{*this};
    SimRecLineReader data_reader_;
    std::vector<Column> columns_;
    std::unique_ptr<ZelVideoEngine> engine_;
    const QObject* video_window_ = nullptr;
    ZelVideoOutput* video_output_ = nullptr;
    VideoMode video_mode_ = VideoMode::disabled;

    std::atomic<double> last_video_time_ = 0.0;
    int last_frames_ = 0;
    int last_dropped_ = 0;
    ZelSignal* video_time_ = nullptr;
    ZelSignal* video_frames_ = nullptr;
    ZelSignal* video_dropped_ = nullptr;

    void run_data_record_hooks();

    /// The hook itself, which never waits in the queue of triggers; the lines' trigger runs it once for every line.
    ScriptTrigger* data_record_trigger_ = nullptr;
    ScriptTrigger* data_lines_trigger_ = nullptr;
    uint32_t record_address_ = 0;
    /// The values of the record's members as the replay has them, and their bytes for the hook.
    std::vector<double> record_values_;
    std::vector<uint8_t> record_bytes_;
    ZelSimRecRecordQueue records_;
};

/// Appends the type "SimRec" with its settings dialog.
void register_simrec_interface_type(ZelSignalIfRegistry& registry);
