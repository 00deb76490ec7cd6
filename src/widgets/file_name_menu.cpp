/*
 * Works out first what can be done with the name, then adds each entry enabled or disabled
 * accordingly, and runs the menu at the mouse. The entries act directly on the field.
 */
#include "widgets/file_name_menu.h"

#include "base/paths.h"
#include "widgets/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>

void run_file_name_menu(QLineEdit& field, const FileEditEntry& edit)
{
    const QString name = field.text();
    const bool has_name = !name.isEmpty();
    // An empty name stays empty, which makes both strings equal and disables "Make absolute path".
    const QString absolute = has_name ? QFileInfo(name).absoluteFilePath() : name;
    QFileInfo relative(name);
    const bool can_be_relative = has_name && make_relative_path(QDir::currentPath(), relative) == 1;

    QMenu menu(&field);
    // The actions passed in hold references to local variables, so they may run only while this
    // function is active.
    const auto add = [&](const char* text, bool enabled, auto action) {
        menu.addAction(QCoreApplication::translate("FileNameMenu", text), &field, action)->setEnabled(enabled);
    };
    add(QT_TRANSLATE_NOOP("FileNameMenu", "Clear"), has_name, [&] { field.clear(); });
    add(QT_TRANSLATE_NOOP("FileNameMenu", "Copy Selected Text to Clipboard"), field.hasSelectedText(),
        [&] { field.copy(); });
    menu.addSeparator();
    add(QT_TRANSLATE_NOOP("FileNameMenu", "Make absolute path"), absolute != name, [&] { field.setText(absolute); });
    add(QT_TRANSLATE_NOOP("FileNameMenu", "Make relative path"), can_be_relative,
        [&] { field.setText(relative.filePath()); });
    if (edit.shown) {
        menu.addSeparator();
        // Opens the name read at the start.
        add(QT_TRANSLATE_NOOP("FileNameMenu", "Edit"), has_name && edit.open, [&] { edit.open(name); });
    }
    user_prompts().run_menu(menu, QCursor::pos());
}
