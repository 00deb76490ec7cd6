#include "editor/view/editor_settings.h"
#include "editor/window/main_window.h"
#include "editor/window/startup.h"
#include "platform/document_file.h"
#include "platform/termination.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!QDir::home().exists()) {
        std::puts("No home dir availablle");
        return 1;
    }
    QApplication::setStyle("Windows");
    const QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setWindowIcon(QIcon(":/icons/tva.svg"));
    platform::survive_file_size_limit();
    read_editor_settings();

    TvaMain window;
    // Diff windows end with the main window.
    QObject::connect(&window, &TvaMain::closed, &application, &QApplication::closeAllWindows, Qt::QueuedConnection);
    // A logout, a kill or the terminal's Ctrl+C ends the editor as a quit does, but nobody may be there to answer: the
    // texts close unsaved, and the session and the settings are written.
    QSocketNotifier termination(platform::catch_session_end_requests(), QSocketNotifier::Read);
    QObject::connect(&termination, &QSocketNotifier::activated, &window, [&] {
        termination.setEnabled(false);
        window.close_unasked();
    });
    window.show();
    open_arguments(window, QApplication::arguments().mid(1));

    const int exit_code = QApplication::exec();
    // No window is left to tell it in, and a silent failure would lose the session.
    if (editor_settings().write() != 0) {
        std::fprintf(stderr, "tva: unable to write %s\n", qPrintable(editor_settings().filename()));
        return exit_code == 0 ? 1 : exit_code;
    }
    return exit_code;
}
