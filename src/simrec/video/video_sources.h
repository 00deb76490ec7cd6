#pragma once

#include <QString>
#include <QStringList>

#include <vector>

/// A live picture source as the demuxer library opens it.
struct ZelVideoSource {
    QString name;   ///< what the user chooses: the card name of a capture node
    QString format; ///< the input format, "video4linux2"
    QString url;    ///< "/dev/video0"
    /// A camera takes its pictures whether they are read or not, so that those taken before a start are old by then;
    /// a generated source makes each picture as it is read.
    bool takes_pictures_unread = false;
};

/// Set to anything but empty, this environment variable adds a generated test picture as the last source, so that
/// capture runs on a machine without a camera.
constexpr char video_test_source_variable[] = "ZEL_VIDEO_TEST_SOURCE";

/// Registers the capture devices and takes the libraries' failures into the debug category "zel.video.libraries",
/// a few lines a second of each kind; once per process, from any thread.
void prepare_video_libraries();
/// Writes how many of the libraries' lines were left out and not told yet, as when a file is let go.
void flush_video_library_messages();

/// The capture nodes, in the order of their device names, then the test picture if it is enabled.
std::vector<ZelVideoSource> video_sources();
/// Whether the device name `a` comes before `b`: by the text before the number at their ends, then by that number, so
/// that "/dev/video2" comes before "/dev/video10".
bool device_name_before(const QString& a, const QString& b);
/// The source of that name; the first source for an empty name. False when there is none.
bool find_video_source(const QString& name, ZelVideoSource& source);

/// The encoders that capture can compress with; without one it stores raw pictures.
QStringList video_compressors();
