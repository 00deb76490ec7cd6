#pragma once

#include "simrec/simrec_if.h"

#include <QDialog>

#include <memory>

class FileField;
namespace Ui {
class DialogSimRecSettingsBase;
}

/// The settings of a SimRec interface: activation, video mode, capture device and compression, and the video, data
/// and script files. The interface fills it and takes the result; the dialog changes nothing itself.
class ZelDialogSimRecSettings : public QDialog {
    Q_OBJECT

public:
    using VideoMode = ZelSimRecIf::VideoMode;

    explicit ZelDialogSimRecSettings(QWidget* parent);
    ~ZelDialogSimRecSettings() override;

    void set_capture_device_list(const QStringList& names);
    void set_compressor_list(const QStringList& names);
    void set_activated(bool active);
    /// Another mode clears the video file, which belongs to the mode.
    void set_video_mode(VideoMode mode);
    void set_data_file(const QString& path);
    void set_video_file(const QString& path);
    void set_script_file(const QString& path);
    /// Checks "Compression" when the list has that name.
    void set_compressor(const QString& name);
    /// Keeps the selection when the list lacks the name.
    void set_capture_device(const QString& name);

    bool is_activated() const;
    VideoMode video_mode() const { return mode_; }
    /// Empty unless "Compression" is checked.
    QString compressor() const;
    QString capture_device() const;
    QString data_file() const;
    QString video_file() const;
    QString script_file() const;
    ZelSimRecIf::Settings settings() const;

    /// Runs the dialog for a SimRec interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void status_changed();
    bool video_file_passes() const;
    bool data_file_passes() const;
    bool is_file_mode() const { return mode_ == VideoMode::replay || mode_ == VideoMode::capture; }
    void open_video_file_dialog();
    void open_data_file_dialog();
    void open_video_context_menu();
    void open_data_context_menu();

    std::unique_ptr<Ui::DialogSimRecSettingsBase> form_;
    FileField* script_field_;
    VideoMode mode_ = VideoMode::disabled;
};
