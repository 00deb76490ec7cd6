#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

class LogFile;
class PnxConfigGroup;
class QWidget;

/// An entry of the registry of log file formats. The registry is filled at start-up and only read afterwards.
struct LogFacility {
    using Factory = std::unique_ptr<LogFile> (*)(const LogFacility& facility);
    /// Lets the user edit the format's own settings, modally. True when they changed.
    using ParametersEditor = bool (*)(LogFile& logger, QWidget* parent);

    enum Flag : uint32_t { readable = 0x01, writable = 0x02, with_settings = 0x08 };

    QString name; ///< shown to the user, and stored in configurations
    QString title;
    QString extension; ///< without the dot
    uint32_t flags = 0;
    Factory factory = nullptr;
    ParametersEditor parameters_editor = nullptr;

    bool can_read() const { return (flags & readable) != 0; }
    bool can_write() const { return (flags & writable) != 0; }
    bool has_settings() const { return (flags & with_settings) != 0; }

    /// Adds a format behind the others. A name that is already registered keeps its entry.
    static void register_facility(LogFacility facility);
    static void set_parameters_editor(const QString& name, ParametersEditor editor);

    /// In order of registration.
    static const std::deque<LogFacility>& all();
    /// Case-sensitive; null for an unknown name.
    static const LogFacility* find(const QString& name);
    /// Ignores the letter case; null for an unknown extension.
    static const LogFacility* find_by_extension(const QString& extension);

    /// A logger with the defaults of its format; null for an unknown name.
    static std::unique_ptr<LogFile> create_by_name(const QString& name);
    /// The logger that wrote this group; null when its "facility" is missing or unknown.
    static std::unique_ptr<LogFile> create_from_configuration(const PnxConfigGroup& group);
};
