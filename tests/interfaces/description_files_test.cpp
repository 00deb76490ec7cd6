/*
 * Exercises loading, reloading and change detection for the database files of an interface, with
 * real files in a temporary folder. The fixture rewrites one database, car.dbc, with different
 * signal names; ZelDescriptionFiles reads it and binds the signals in the interface's list, where
 * find looks them up. Tests set the paths once and then rewrite the file behind them, so a later
 * load, reload or check meets new content under the same path. The fake host supplies the answers
 * to reload questions and records the questions and the log.
 */
#include "config/config.h"
#include "interfaces/db_signal.h"
#include "interfaces/description_files.h"
#include "netdb/file_format.h"
#include "support/fake_interface.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

using namespace test_support;
using testing::ElementsAre;

namespace {

// The signals share the same 16 bits, so the databases differ by name only and a test can tell
// which version is bound.
QByteArray database_with(const QByteArrayList& signal_names)
{
    QByteArray text = "VERSION \"\"\n\nBS_:\n\nBU_: Ecu\n\nBO_ 256 Engine: 8 Ecu\n";
    for (const QByteArray& name : signal_names)
        text += " SG_ " + name + " : 0|16@1+ (0.25,0) [0|8000] \"rpm\" Ecu\n";
    return text + '\n';
}

class DescriptionFiles : public testing::Test {
protected:
    DescriptionFiles() { register_network_database_formats(); }

    // The path is the same on each call, so a second call replaces the database that an earlier
    // set_paths named.
    QString write_database(const QByteArrayList& signal_names)
    {
        const QString path = dir.write("car.dbc", database_with(signal_names));
        QFile file(path);
        // QFile sets a file time only on an open file; Append opens it for writing without
        // emptying what was just written.
        EXPECT_TRUE(file.open(QIODevice::Append));
        // Older each time: a file restored from version control has changed too.
        time = time.addSecs(-1);
        EXPECT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        return path;
    }

    // Null means either that the name is not in the list or that the signal is not a ZelDbSignal.
    ZelDbSignal* find(const QString& name) const
    {
        return dynamic_cast<ZelDbSignal*>(interface.signal_list().find("car.Engine." + name));
    }

    TempDir dir;
    QDateTime time = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // The order of these members matters: interface is built from host and files from interface,
    // and destruction runs the other way round.
    FakeHost host;
    FakeInterface interface {
        host
    };
    ZelDescriptionFiles files{interface};
};

} // namespace

TEST_F(DescriptionFiles, AReloadBindsTheSameSignalsAnewAndKeepsThoseInUse)
{
    files.set_paths({write_database({"Speed", "Shown", "Unused"})});
    ASSERT_EQ(files.load_description_files(), 0) << host.log().toStdString();
    const ZelDbSignal* speed = find("Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_TRUE(speed->is_defined() && speed->is_input() && speed->is_output());
    EXPECT_EQ(std::tuple(speed->factor(), speed->max(), speed->unit()), std::tuple(0.25, 8000.0, QString("rpm")));
    // Marks Shown as in use. This is what keeps it in the list, undefined, after the reload, while
    // Unused disappears.
    find("Shown")->add_use();

    QStringList journal;
    // The start of a reload must be announced while the old binding still exists, so that a
    // listener can still reach the old database signal.
    QObject::connect(&host.notification, &ZelSignalIfNotification::database_reload_start,
                     [&] { journal.append(speed->db_signal() ? "still bound" : "gone too early"); });
    QObject::connect(&host.notification, &ZelSignalIfNotification::signal_changed,
                     [&](const QString&, const QString& name) { journal.append(name); });
    write_database({"Speed", "New"});
    ASSERT_EQ(files.reload_files(), 0);

    // The signals that stay are announced first, Shown among them because it lost its definition,
    // and the new one comes last. Unused is dropped without a signal_changed.
    EXPECT_THAT(journal, ElementsAre("still bound", "car.Engine.Speed", "car.Engine.Shown", "car.Engine.New"));
    // The signal object is the same as before, so pointers held elsewhere stay valid; only its
    // link moves to the signal in the newly read database.
    EXPECT_EQ(find("Speed"), speed);
    EXPECT_EQ(speed->db_signal(), files.databases().find_message(256)->find_signal("Speed"));
    EXPECT_FALSE(find("Shown")->is_defined());
    EXPECT_EQ(find("Shown")->db_signal(), nullptr);
    EXPECT_EQ(find("Unused"), nullptr);
}

TEST_F(DescriptionFiles, APlaceholderFromTheConfigurationIsBoundWhenItsDatabaseReturns)
{
    PnxConfig config;
    config.parse("[Fake]\ndummy_signals=( ( {name}\"car.Engine.Speed\" {flags}8 ) )\n");
    interface.read_common_configuration(*config.get_group("Fake"));
    const ZelDbSignal* placeholder = find("Speed");
    ASSERT_NE(placeholder, nullptr);

    // A load that does not contain Speed must leave the placeholder in place; the next one, which
    // does, binds that same object and takes the flag off.
    files.set_paths({write_database({"Other"})});
    files.load_description_files();
    EXPECT_EQ(find("Speed"), placeholder);

    write_database({"Speed"});
    files.load_description_files();
    EXPECT_TRUE(placeholder->is_defined());
    EXPECT_FALSE(placeholder->has_flag(ZelSignal::placeholder));
}

TEST_F(DescriptionFiles, StopsAtTheFirstEntryThatFails)
{
    const QString good = write_database({"Speed"});
    // A file without an extension is read as this format too, and its signals appear under the
    // file name, as body.Engine.Door.
    const QString without_extension = dir.write("body", database_with({"Door"}));
    // A folder with a database's name exists on disk but cannot be read as a file, and must give
    // the same message as a missing one.
    QDir(dir.path()).mkdir("folder.dbc");
    const struct {
        QString path, error;
    } cases[] = {
        {dir.filePath("missing.dbc"), "Unable to open database file '" + dir.filePath("missing.dbc") + "'"},
        {dir.filePath("folder.dbc"), "Unable to open database file '" + dir.filePath("folder.dbc") + "'"},
        {dir.write("a.xyz", ""), "No CANdbFileFormat for extension 'xyz'."},
        {dir.write("broken.dbc", "BO_ x"), "Reader for file type"},
        {"fibex://Layer::A", "No Fibex file loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        host.clear_log();
        // The failing entry stands between two good ones: Door from the first has to stay loaded,
        // and Speed from the last must not appear.
        files.set_paths({without_extension, c.path, good});
        const int result = files.load_description_files();
        EXPECT_LT(result, 0);
        EXPECT_TRUE(host.logged(c.error)) << host.log().toStdString();
        EXPECT_TRUE(host.logged(QString("CAN database read error (%1)").arg(result)));
        EXPECT_NE(interface.signal_list().find("body.Engine.Door"), nullptr);
        EXPECT_EQ(find("Speed"), nullptr);
        // Neither the file that failed nor the one behind it has changed since.
        EXPECT_EQ(files.check_files_changed(), 0);
        EXPECT_TRUE(host.questions.isEmpty());
    }
}

TEST_F(DescriptionFiles, AsksAboutAFileThatChangedOnDisk)
{
    host.fibex_loader = [](const QString&, CANdbCluster&) { return 0; };
    files.set_paths({"fibex://Layer::A", write_database({"First"})});
    ASSERT_EQ(files.load_description_files(), 0);
    EXPECT_EQ(files.check_files_changed(), 0);
    EXPECT_TRUE(host.questions.isEmpty());

    write_database({"Second"});
    host.reload_answer = ZelReloadAnswer::cancel;
    // Cancel leaves the change open: the result is 1 and the next check asks again. No settles it,
    // so the third check is silent and the count stays at two questions, with First still loaded.
    // Yes reloads at once and returns 0.
    EXPECT_EQ(files.check_files_changed(), 1);
    host.reload_answer = ZelReloadAnswer::no;
    EXPECT_EQ(files.check_files_changed(), 0);
    EXPECT_EQ(files.check_files_changed(), 0);
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_NE(find("First"), nullptr);

    write_database({"Third"});
    host.reload_answer = ZelReloadAnswer::yes;
    EXPECT_EQ(files.check_files_changed(), 0);
    EXPECT_NE(find("Third"), nullptr);
}

TEST_F(DescriptionFiles, AreReadRebasedAndWritten)
{
    dir.write("db/car.dbc", "");
    PnxConfig config;
    // The unnumbered key overrides candb_file_0, the absent candb_file_1 is skipped, and
    // candb_file_3 lies beyond the count of 3. That leaves two entries, which are written with new
    // numbers.
    config.parse("[CAN]\ncandb_file_count=3\ncandb_file_0=\"loses.dbc\"\ncandb_file=\"car.dbc\"\n"
                 "candb_file_2=\"fibex://A\"\ncandb_file_3=\"beyond.dbc\"\n");
    files.read_configuration(*config.get_group("CAN"));
    files.rebase_file_paths(dir.filePath("db"), dir.path());

    PnxConfig written;
    files.write_configuration(*written.add_group("CAN"));
    EXPECT_THAT(written.to_text(), testing::HasSubstr("candb_file_count=2\ncandb_file_0=\"db/car.dbc\"\n"
                                                      "candb_file=\"db/car.dbc\"\ncandb_file_1=\"fibex://A\"\n"));
}
