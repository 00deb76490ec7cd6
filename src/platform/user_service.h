#pragma once

#include <QStringList>

namespace platform {

/// A background service of the user's session: a systemd user unit. The operations answer whether they worked.
class UserService {
public:
    UserService(const QString& name, QString description);

    bool is_installed() const;
    /// Has the command started with the user's session from now on.
    bool install(const QString& program, const QStringList& arguments) const;
    /// Stops it too.
    bool uninstall() const;
    bool start() const;

    QString unit_path() const;

private:
    QString unit_name_;
    QString description_;
};

} // namespace platform
