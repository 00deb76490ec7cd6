#pragma once

#include "netdb/cluster_list.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <vector>

class PnxConfigGroup;
class ZelSignalIf;

/// What a reference into the global FIBEX description begins with, where a file name could stand.
QString fibex_url_prefix();
bool is_fibex_url(const QString& text);

/// The network databases of a bus interface: the list of their files, their contents, and one `ZelDbSignal` in the
/// interface's list for each signal in them. Used on the GUI thread between measurements; `databases` may be read by
/// any thread during one.
///
/// The interface calls `check_files_changed`, `reload_files` and `rebase_file_paths` from its own operations of those
/// names, before the base's, and goes on to the base only when they answer 0.
class ZelDescriptionFiles {
    Q_DECLARE_TR_FUNCTIONS(ZelDescriptionFiles)

public:
    explicit ZelDescriptionFiles(ZelSignalIf& owner);

    /// Called before the databases are deleted, and after every load, also a failed one.
    std::function<void()> before_load;
    std::function<void()> after_load;

    /// File names and "fibex://" references. Setting them drops the empty ones and loads nothing.
    QStringList paths() const;
    void set_paths(const QStringList& paths);
    bool empty() const { return files_.empty(); }

    /// The keys "candb_file_count", "candb_file_%d" and "candb_file". Reading loads nothing.
    void read_configuration(const PnxConfigGroup& group);
    void write_configuration(PnxConfigGroup& group) const;

    /// An HTML list item that names the files.
    QString describe_html() const;

    const CANdbClusterList& databases() const { return databases_; }

    /// Replaces the databases, binds the signals anew and leaves the script to be compiled again.
    /// Answers 0, or the result of the first file that fails; the files before that one stay loaded.
    int load_description_files();

    /// Asks about each file that changed on disk. Positive when the user cancels, negative when the load fails.
    int check_files_changed();
    int reload_files();
    void rebase_file_paths(const QString& old_directory, const QString& new_directory);

private:
    struct ZelDescriptionFile {
        QString path;
        QDateTime modified{}; ///< when it was last read
    };

    void release_databases();
    int load_all();
    int load_reference(const QString& reference, CANdbCluster& cluster) const;
    int load_file(const ZelDescriptionFile& file, CANdbCluster& cluster) const;
    void bind_signals(const CANdbCluster& cluster);
    void bind_signal(const QString& name, CANdbSignal& db_signal);

    ZelSignalIf& owner_;
    std::vector<ZelDescriptionFile> files_;
    CANdbClusterList databases_;
};
