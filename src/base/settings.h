#pragma once

#include <QDir>
#include <QFileInfo>
#include <QSettings>

/// The keys of the user's preferences. Each switch is off unless it is stored.
namespace preference {
constexpr auto disable_disclaimer_window = "DisableDisclaimerWindow";
constexpr auto disable_splash_window = "DisableSplashWindow";
constexpr auto disable_memory_optimization = "DisableMemoryOptimization";
constexpr auto dont_display_compile_ok_message = "DontDisplayCompileOKMessage";
constexpr auto dont_show_toolbutton_labels = "DontShowToolbuttonLabels";
/// Measure at a moderately raised priority in place of the highest. No dialog offers it.
constexpr auto moderate_priority = "BeCarefulWithThatAxe";
constexpr auto online_help_language = "OnlineHelpLanguage";
} // namespace preference

/// The analyser's settings store: what belongs to the user and not to a configuration. Make one where it is needed;
/// all of them see the same values.
class ZelSettings {
public:
    ZelSettings() : store_(QSettings::UserScope, organisation, product) { store_.beginGroup("V1"); }

    /// The folder beside the store for the files that the program keeps for the user. It need not exist yet.
    static QString user_folder()
    {
        const QSettings store(QSettings::UserScope, organisation, product);
        return QFileInfo(store.fileName()).dir().filePath(product);
    }

    void begin_group(const QString& name) { store_.beginGroup(name); }
    void end_group() { store_.endGroup(); }

    bool read_bool(const QString& key, bool fallback = false) const { return store_.value(key, fallback).toBool(); }
    int read_int(const QString& key, int fallback = 0) const { return store_.value(key, fallback).toInt(); }
    QString read_string(const QString& key, const QString& fallback = {}) const
    {
        return store_.value(key, fallback).toString();
    }

    void write_bool(const QString& key, bool value) { store_.setValue(key, value); }
    void write_int(const QString& key, int value) { store_.setValue(key, value); }
    void write_string(const QString& key, const QString& value) { store_.setValue(key, value); }

    /// The keys stored in a group.
    QStringList entry_list(const QString& group)
    {
        begin_group(group);
        QStringList keys = store_.allKeys();
        end_group();
        return keys;
    }

private:
    static constexpr auto organisation = "BALDURIX";
    static constexpr auto product = "Zel";

    QSettings store_;
};
