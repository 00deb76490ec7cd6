#include "app/analyser.h"

#include "app/command_line.h"
#include "app/recent_files.h"
#include "app/registrations.h"
#include "app/style.h"
#include "app/translation.h"
#include "base/paths.h"
#include "base/settings.h"
#include "config/config.h"
#include "core/application/dialog_disclaimer.h"
#include "core/application/help_client.h"
#include "core/application/service.h"
#include "core/application/splash.h"
#include "core/main_window/main_window.h"
#include "interfaces/runtime_events.h"
#include "interfaces/signal_if_type.h"
#include "platform/document_file.h"
#include "platform/running_mark.h"
#include "platform/scheduling.h"
#include "platform/termination.h"
#include "widgets/prompts.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <clocale>

namespace {

Q_LOGGING_CATEGORY(start_log, "zel.start", QtWarningMsg)

constexpr int disclaimer_declined = 1;
constexpr int splash_alone_ms = 500;
constexpr int splash_remains_ms = 5000;

ZelCommandLine read_command_line(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        pnx_debug("  arg[%d]='%s'", i, argv[i]);
        arguments.append(QString::fromUtf8(argv[i]));
    }
    ZelCommandLine command_line = parse_command_line(arguments.mid(1));
    if (command_line.runtime.use_timer_cpu) {
        const platform::AffinityMasks masks = platform::affinity_masks();
        pnx_debug("Affinity masks: process=%08x, system=%08x", masks.process, masks.system);
        settle_timer_options(command_line.runtime, masks.process);
    }
    return command_line;
}

bool disclaimer_accepted(const ZelCommandLine& command_line)
{
    if (command_line.no_disclaimer || ZelSettings().read_bool(preference::disable_disclaimer_window))
        return true;
    ZelDialogDisclaimer dialog;
    return run_dialog(dialog);
}

/// Null when the user wants none. It deletes itself.
QPointer<Splash> show_splash(const ZelCommandLine& command_line)
{
    if (command_line.no_splash || ZelSettings().read_bool(preference::disable_splash_window))
        return nullptr;
    const QPointer<Splash> splash = new Splash;
    splash->show();
    QEventLoop showing;
    QTimer::singleShot(splash_alone_ms, &showing, &QEventLoop::quit);
    showing.exec();
    return splash;
}

int run_with_window(const ZelCommandLine& command_line, const ZelSetup& setup, ZelRecentList& recent,
                    ZelService& service)
{
    ZelHelpClient help(application_directory());
    if (!disclaimer_accepted(command_line))
        return disclaimer_declined;
    const QPointer<Splash> splash = show_splash(command_line);

    ZelMain main_window(recent, service, &help);
    QObject::connect(&main_window, &ZelMain::closed, &QCoreApplication::quit);
    // A logout, a kill or the terminal's Ctrl+C ends the program as a script's sysExitProgram does: the measurement
    // stops and closes its files, and nothing is asked, for nobody may be there to answer.
    QSocketNotifier termination(platform::catch_session_end_requests(), QSocketNotifier::Read);
    QObject::connect(&termination, &QSocketNotifier::activated, &main_window, [&] {
        termination.setEnabled(false);
        qCDebug(start_log, "Termination requested");
        main_window.post_event(std::make_unique<ZelExitProgramEvent>(0));
    });
    main_window.show();
    main_window.setup(setup);
    if (splash)
        splash->close_after(splash_remains_ms);
    if (command_line.minimized)
        main_window.showMinimized();

    const int exit_code = QApplication::exec();
    write_recent_files(recent);
    delete splash;
    return exit_code;
}

int run_as_service(ZelSetup setup, ZelRecentList& recent, ZelService& service)
{
    qCDebug(start_log, "Start SERVICE");
    if (const int failure = service.listen())
        return failure;
    qCDebug(start_log, "ZelService::run");
    ZelSysIf::global().set_remote_controlled(true);

    ZelMain main_window(recent, service, nullptr);
    service.set_main_window(&main_window);
    main_window.show();
    setup.start = true;
    main_window.setup(setup);
    return QApplication::exec();
}

} // namespace

int run_analyser(int argc, char** argv)
{
    const ZelCommandLine command_line = read_command_line(argc, argv);
    startup_options() = command_line.runtime;
    const bool as_service = command_line.service && ZelService().is_installed();
    if (as_service)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing here draws with OpenGL, whose driver would double the time and the memory that the start takes.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    const QApplication application(argc, argv);
    // Qt has just taken the user's locale, but numbers in files and scripts always have a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    platform::survive_file_size_limit();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(":/icons/zel.svg"));
    QApplication::setStyle(new ZelStyle);
    const ZelTranslation translation(command_line.language);
    const platform::Descriptor running_mark = platform::hold_running_mark("ZEL_APP_RUNNING");

    ZelService service;
    qCDebug(start_log, "ZelService: installed=%d, running=%d", service.is_installed(), service.is_running());
    ZelRecentList recent = read_recent_files();
    const ZelSetup setup{.configuration_file = choose_configuration_file(command_line, recent, application_directory(),
                                                                         ZelSettings::user_folder()),
                         .translator_name = translation.name(),
                         .translator_loaded = translation.is_loaded(),
                         .start = command_line.start,
                         .start_delay = command_line.start_delay};

    register_everything();
    ZelSignalIfRegistry::global().call_global_init();
    const int exit_code =
        as_service ? run_as_service(setup, recent, service) : run_with_window(command_line, setup, recent, service);
    ZelSignalIfRegistry::global().call_global_exit();
    return exit_code;
}
