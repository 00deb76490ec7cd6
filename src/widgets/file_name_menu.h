#pragma once

#include <QString>

#include <functional>

class QLineEdit;

/// The "Edit" entry of a file name's menu.
struct FileEditEntry {
    bool shown = true;
    /// Opens the named file. Without it the entry stays disabled.
    std::function<void(const QString& file_name)> open = {};
};

/// Shows the menu of a field that holds a file name, at the mouse position: clear, copy, make the path absolute or
/// relative to the current directory, edit.
void run_file_name_menu(QLineEdit& field, const FileEditEntry& edit = {});
