#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

struct FileAssociation {
    QString extension; ///< ".zel"; it also names the MIME type, the desktop entry and the icon
    QString type_name; ///< what the desktop calls the program and its files
    QString program;
    QByteArray svg_icon;
};

constexpr int association_no_folder = -2;
constexpr int association_not_written = -3;

/// Makes the user's desktop open files of that extension with the program. Answers 0 or one of the codes above.
int register_file_extension(const FileAssociation& association);

} // namespace platform
