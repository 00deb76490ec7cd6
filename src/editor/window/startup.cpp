#include "editor/window/startup.h"

#include "base/number_text.h"
#include "editor/view/editor_settings.h"
#include "editor/window/document_area.h"
#include "editor/window/main_window.h"

#include <QDir>

void read_editor_settings()
{
    const QDir directory = QFileInfo::exists(settings_file_name) ? QDir::current() : QDir::home();
    editor_settings().set_file_name(directory.absoluteFilePath(settings_file_name));
    editor_settings().read();
}

void open_arguments(TvaMain& window, const QStringList& arguments)
{
    if (arguments.isEmpty())
        window.restore_session();
    for (const QString& argument : arguments) {
        if (argument.size() > 1 && argument[0] == '+' && argument[1].isDigit())
            window.documents().jump_to_line(leading_int(argument.mid(1).toStdString()));
        else
            window.documents().load_files(argument);
    }
}
