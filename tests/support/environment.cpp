#include "support/environment.h"

#include "support/files.h"
#include "support/programs.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <sanitizer/lsan_interface.h>
#include <sys/resource.h>

#ifdef __SANITIZE_ADDRESS__
// Qt's offscreen platform never frees its screen, nor what hangs on it. Fontconfig keeps its patterns behind offsets,
// which LeakSanitizer cannot follow. The PKCS #11 kit, which the video libraries load, makes a locale when it is
// loaded and keeps it; the quick unwinder sees no further than the C library's frames of that.
constexpr char library_leaks[] =
    "leak:libqoffscreen.so\nleak:libfontconfig.so\nleak:libp11-kit.so\nleak:__argz_add_sep\n";

// What is passed over is no finding, so it is not listed either.
constexpr char leak_options[] = "print_suppressions=0";

extern "C" const char* __lsan_default_suppressions()
{
    return library_leaks;
}

extern "C" const char* __lsan_default_options()
{
    return leak_options;
}
#endif

namespace test_support {
namespace {

QtMessageHandler qt_message_handler = nullptr;
QString users_cache;

/// The offscreen platform remarks on every window that it shows.
void drop_offscreen_remarks(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith("This plugin does not support"))
        qt_message_handler(type, context, text);
}

} // namespace

Environment::Environment(int& argc, char** argv)
{
    // A relative cache folder is no cache folder, and stands for the default.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    users_cache = QDir::isAbsolutePath(cache) ? cache : QDir::homePath() + "/.cache";
    qputenv("HOME", home_.path().toUtf8());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home_.filePath(QString(variable).toLower());
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, path.toUtf8());
    }
    qputenv("LC_ALL", "C.UTF-8");
    if (!qEnvironmentVariableIsSet("ZEL_SCREENSHOT_DIR") || !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_message_handler = qInstallMessageHandler(drop_offscreen_remarks);
#ifdef __SANITIZE_ADDRESS__
    // The programs that a test starts leave the same behind, and their leaks fail the test through the exit code.
    qputenv("LSAN_OPTIONS",
            leak_options + QByteArray(":suppressions=") + home_.write("leaks.supp", library_leaks).toUtf8());
#endif
    application_ = std::make_unique<QApplication>(argc, argv);
}

Environment::~Environment() = default;

QString Environment::users_cache_folder()
{
    return users_cache;
}

QString beside_programs(const QString& relative_path)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + '/' + relative_path);
}

CommaLocale::CommaLocale()
{
    // Compiling a locale takes a second, so it is kept in the build folder.
    const QString folder = beside_programs("../locales");
    QDir().mkpath(folder);
    QLockFile lock(folder + "/lock");
    lock.lock();
    if (!QFile::exists(folder + "/de_DE.UTF-8/LC_NUMERIC"))
        run_program("localedef", {"-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});

    qputenv("LOCPATH", folder.toUtf8());
    qputenv("LC_ALL", "de_DE.UTF-8");
    EXPECT_TRUE(std::setlocale(LC_ALL, "")) << "the German locale could not be made; install the package locales";
    QLocale::setDefault(QLocale(QLocale::German));
}

CommaLocale::~CommaLocale()
{
    qunsetenv("LOCPATH");
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale::c());
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    former_limit_ = std::exchange(limit.rlim_cur, bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = former_limit_;
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace test_support
