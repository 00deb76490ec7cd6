/*
 * Registers a file extension through platform::register_file_extension and checks the outcome from
 * outside, in mimeapps.list and in what the gio tool reports. Both tests depend on the XDG
 * variables of the process, which decide where the files go.
 */
#include "platform/desktop.h"
#include "support/files.h"
#include "support/programs.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

TEST(FileAssociation, IsSeenByTheDesktopAndKeepsOtherDefaults)
{
    const test_support::TempDir dir;
    // A space and a dollar sign both need quoting in an Exec line, so this folder name shows
    // whether the program's path survives it.
    const QString program = dir.write("a $b/zel", "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const QString list = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    // The same type stands in two sections and the last line has no newline: only the entry under
    // the defaults may change.
    dir.write(list, "[Added Associations]\napplication/x-zel=other.desktop;\n"
                    "[Default Applications]\napplication/x-zel=other.desktop\ntext/html=browser.desktop");

    ASSERT_EQ(platform::register_file_extension({".zel", "Zel", program, "<svg/>"}), 0);

    EXPECT_EQ(test_support::read_file(list),
              "[Added Associations]\napplication/x-zel=other.desktop;\n"
              "[Default Applications]\napplication/x-zel=zel.desktop\ntext/html=browser.desktop\n");
    const auto gio = [](const QStringList& arguments) {
        return test_support::run_program("gio", arguments).output.toStdString();
    };
    EXPECT_THAT(gio({"info", dir.write("x.zel", "[defaults]\n")}), HasSubstr("content-type: application/x-zel"));
    // GIO passes over an entry whose Exec line does not lead to a program.
    EXPECT_THAT(gio({"mime", "application/x-zel"}), HasSubstr(": zel.desktop"));
}

TEST(FileAssociation, ReportsAStepThatFailed)
{
    const test_support::TempDir dir;
    const QByteArray data_home = qgetenv("XDG_DATA_HOME");
    // A plain file takes the place of the data folder, so no folder can be made below it.
    qputenv("XDG_DATA_HOME", dir.write("file", "").toUtf8());
    EXPECT_EQ(platform::register_file_extension({".zel", "Zel", "zel", {}}), platform::association_no_folder);
    qputenv("XDG_DATA_HOME", data_home);
}
