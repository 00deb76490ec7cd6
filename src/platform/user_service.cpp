#include "platform/user_service.h"

#include "platform/commands.h"
#include "platform/output_file.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {

constexpr auto unit_text = R"([Unit]
Description=%1

[Service]
ExecStart=%2

[Install]
WantedBy=default.target
)";

/// One word of an ExecStart line. Variables are expanded in the arguments only, not in the program's path.
QString unit_word(const QString& text, bool is_argument)
{
    QString word;
    for (const QChar c : text) {
        if (c < ' ')
            word += QString::asprintf("\\x%02x", c.unicode());
        else if (c == '"' || c == '\\')
            word += QString('\\') + c;
        else
            word += QString(c == '%' || (c == '$' && is_argument) ? 2 : 1, c);
    }
    return '"' + word + '"';
}

bool systemctl(const QStringList& arguments)
{
    return run_command("systemctl", QStringList{"--user"} + arguments) == 0;
}

} // namespace

UserService::UserService(const QString& name, QString description)
    : unit_name_(name.toLower() + ".service"), description_(std::move(description))
{
}

bool UserService::is_installed() const
{
    return QFile::exists(unit_path());
}

bool UserService::install(const QString& program, const QStringList& arguments) const
{
    QString command = unit_word(program, false);
    for (const QString& argument : arguments)
        command += ' ' + unit_word(argument, true);
    return QDir().mkpath(QFileInfo(unit_path()).path()) &&
           write_file_atomically(unit_path(), QString(unit_text).arg(description_, command).toStdString()) &&
           systemctl({"daemon-reload"}) && systemctl({"enable", unit_name_});
}

bool UserService::uninstall() const
{
    const bool disabled = systemctl({"disable", "--now", unit_name_});
    return QFile::remove(unit_path()) && systemctl({"daemon-reload"}) && disabled;
}

bool UserService::start() const
{
    return systemctl({"start", unit_name_});
}

QString UserService::unit_path() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/systemd/user/" + unit_name_;
}

} // namespace platform
