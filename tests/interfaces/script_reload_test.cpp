#include "interfaces/measurement.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/gui.h"

#include <QFile>
#include <QSignalSpy>
#include <gmock/gmock.h>

using namespace test_support;
using testing::UnorderedElementsAre;

namespace {

class ScriptReload : public testing::Test {
protected:
    /// Each version is a millisecond newer than the one before.
    QString write_script(const QByteArray& text)
    {
        const QString path = dir.write("a.zts", text);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append));
        time = time.addMSecs(1);
        EXPECT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        return path;
    }

    ZelSignal* find(const char* name) const { return interface.signal_list().find(name); }

    ScopedStartupOptions options;
    TempDir dir;
    QDateTime time = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    FakeHost host;
    FakeInterface interface {
        host
    };
};

} // namespace

TEST_F(ScriptReload, AnnouncesWhatChangedAndKeepsOnlyTheOrphansInUse)
{
    ASSERT_EQ(interface.load_script(write_script(R"(input "kept" {} input "shown" {} input "unused" {})")), 0);
    interface.add_signal("own");
    const ZelSignal* kept = find("kept");
    find("shown")->add_use();
    QSignalSpy changes(&host.notification, &ZelSignalIfNotification::signal_changed);

    ASSERT_EQ(interface.load_script(write_script(R"(input "kept" {} input "new" {})")), 0);
    QStringList announced;
    for (const QVariantList& change : changes)
        announced.append(change[1].toString());
    EXPECT_THAT(announced, UnorderedElementsAre("kept", "shown", "new"));
    EXPECT_EQ(find("kept"), kept);
    EXPECT_FALSE(kept->has_flag(ZelSignal::changed | ZelSignal::created));
    EXPECT_FALSE(find("shown")->is_defined());
    EXPECT_EQ(find("unused"), nullptr);
    EXPECT_TRUE(find("own")->is_defined());
}

TEST_F(ScriptReload, AsksAboutAFileThatChangedOnDisk)
{
    ASSERT_EQ(interface.load_script(write_script("")), 0);
    EXPECT_EQ(interface.check_files_changed(), 0);
    EXPECT_TRUE(host.questions.isEmpty());

    const QString path = write_script(R"(input "second" {})");
    host.reload_answer = ZelReloadAnswer::cancel;
    EXPECT_EQ(interface.check_files_changed(), 1);
    EXPECT_EQ(host.questions.last(), "Script file '" + path + "' has been altered on disk.\nDo you want to reload ?");

    host.reload_answer = ZelReloadAnswer::no;
    EXPECT_EQ(interface.check_files_changed(), 0);
    EXPECT_EQ(interface.check_files_changed(), 0);
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_EQ(find("second"), nullptr);

    write_script(R"(input "third" {})");
    host.remote_controlled = true;
    EXPECT_EQ(interface.check_files_changed(), 0);
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_NE(find("third"), nullptr);

    write_script("no script at all");
    EXPECT_EQ(interface.check_files_changed(), -1);
}

TEST_F(ScriptReload, FailsEveryStartUntilAMissingFileIsThere)
{
    EXPECT_NE(interface.load_script(dir.filePath("a.zts")), 0);
    EXPECT_EQ(interface.check_files_changed(), -1);
    EXPECT_EQ(interface.check_files_changed(), -1);

    write_script("");
    EXPECT_EQ(interface.check_files_changed(), 0);
    EXPECT_TRUE(host.questions.isEmpty());
}

TEST_F(ScriptReload, ScriptSignalsTakeWrittenValuesAndArePolled)
{
    ASSERT_EQ(interface.load_script(write_script(R"(
        variables { double stored; }
        on signal "demand" { stored = this; }
        input (10, continuous, polling) "half" { this = stored / 2; }
    )")),
              0)
        << host.log().toStdString();
    RecordingConsumer demand(find("demand"));
    RecordingConsumer half(find("half"));
    interface.register_signal_consumer(&demand);
    interface.register_signal_consumer(&half);

    ZelMeasurement measurement(host);
    measurement.start();
    EXPECT_EQ(interface.write_signal(demand.signal(), ZelSignalValue(5)), 0);
    ASSERT_TRUE(wait_until([&] { return !half.values().empty() && half.values().back().to_double() == 2.5; }));
    EXPECT_GE(half.values().front().time.to_milliseconds(), 10);
}
