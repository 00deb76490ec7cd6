#pragma once

#include "core/main_window/global_descriptions.h"
#include "core/main_window/main_geometry.h"

#include <QDir>
#include <QObject>

class PnxConfig;
class PnxConfigGroup;
class ZelMain;
class ZelRecentList;

/// The measurement configuration as a file: its name, whether it has changed, and the ways to load and save it, with
/// their questions to the user. Its contents live in the main window's interfaces, windows and workspaces.
///
/// The file holds the sections "defaults" and "rt_log", then one for each interface and one for each data window.
class ZelConfigurationDocument : public QObject {
    Q_OBJECT

public:
    static constexpr auto extension = ".zel";

    ZelConfigurationDocument(ZelMain& main, ZelRecentList& recent);

    /// Absolute; empty for a configuration that has no name yet.
    const QString& file_name() const { return file_name_; }
    /// That of the file. It is also the process's current directory, against which relative names are resolved.
    const QDir& working_directory() const { return working_directory_; }
    const ZelRecentList& recent_files() const { return recent_; }
    ZelGlobalDescriptions& descriptions() { return descriptions_; }

    bool is_modified() const { return modified_; }
    void set_modified(bool modified);

    /// Builds what the configuration describes, in a main window that is empty. False when it has no "defaults".
    bool apply(const PnxConfig& config);
    /// Replaces the configuration by that of a file; asks for the file when the name is empty.
    void load(QString name);
    /// Replaces the configuration by an empty one.
    void start_new();
    bool save();
    bool save_as();
    /// Offers to save the changes before the program ends. False when it must go on.
    bool query_save_changes();

signals:
    /// The name, the directory or the modified flag may have changed.
    void state_changed();

private:
    bool offer_to_save(const QString& question);
    bool confirm_overwrite(const QString& file_name);
    QString file_filter() const;
    bool discard_contents();
    void set_file_name(const QString& file_name);
    void change_working_directory(const QDir& directory);

    void read_defaults(const PnxConfigGroup& defaults);
    /// Sections that were left out, since there are more than the program serves.
    struct SectionRefusals {
        std::size_t windows = 0;
        std::size_t interfaces = 0;
    };

    void read_sections(const PnxConfig& config);
    /// False when the system refused what the section needs, which ends the loading.
    bool read_section(const QString& name, const PnxConfigGroup& section);
    void report(const SectionRefusals& refused) const;
    /// The sections the document itself reads: the defaults and the message window's.
    bool is_own_section(const QString& name) const;
    void write_defaults(PnxConfigGroup& defaults) const;

    ZelMain& main_;
    ZelRecentList& recent_;
    ZelMainGeometry geometry_;
    QString file_name_;
    QDir working_directory_ = QDir::current();
    ZelGlobalDescriptions descriptions_;
    bool modified_ = false;
};
