/*
 * Checks what reaches the disk when a text is loaded, edited, saved, reloaded or backed up. The
 * cases write real files into the fixture's temporary folder, change them through the buffer or
 * behind its back, and compare bytes, permissions, links and reported states. Failures are
 * provoked with size limits, missing files and withdrawn permissions, and must leave both the file
 * and the text as they were.
 */
#include "buffer_fixture.h"
#include "config/config_group.h"
#include "support/environment.h"

#include <QDir>

#include <filesystem>

namespace {

using namespace std::string_literals;

class TextFiles : public BufferTest {
protected:
    void hard_link(const QString& path, const QString& name)
    {
        std::filesystem::create_hard_link(path.toStdString(), folder.filePath(name).toStdString());
    }

    void type_at_start(std::string_view text)
    {
        go({1, 2});
        type(text);
    }
};

TEST_F(TextFiles, TypingAndDeletingACharacterSavesTheSameBytes)
{
    // These mix tabs inside and at the end of lines, both line ends, multi-byte characters, a lone
    // carriage return and a very long line. The literal is broken before the e because the escape
    // \x9f would otherwise take it in as another hexadecimal digit.
    const std::string files[] = {
        "all: a\n\tcc -o a\ta.c\n\n\t\t@echo  \tdone\n",
        "a\tb\t\t\n1234567\t\n\t\n",
        "one\r\n\r\ntwo\t\r\n",
        "Gr\xc3\xb6\xc3\x9f"
        "e\t\xe2\x82\xac\n",
        "lone\rreturn\x1b\n",
        std::string(100'000, 'x') + "\n",
    };
    for (const std::string& bytes : files) {
        // Column 40 lies beyond most of the lines, so the blanks added to reach it must vanish
        // again with the deleted character.
        for (const int column : {1, 3, 12, 40}) {
            open(bytes);
            go({column, 2});
            buffer.insert_at_cursor("x");
            buffer.delete_at_cursor(1);
            EXPECT_EQ(saved(), bytes) << column;
        }
    }
}

TEST_F(TextFiles, LineEndsDecideTheMode)
{
    // One kind of line end throughout gives UNIX or DOS, while a mixture or a zero byte gives
    // BINARY. Saving drops trailing blanks and ends the last line. The s suffix keeps the zero
    // byte, at which a plain literal would end when made into a string.
    const struct {
        std::string bytes;
        const char* mode;
        const char* saved;
    } cases[] = {
        {"", "UNIX", ""},
        {"a  \nb", "UNIX", "a\nb\n"},
        {"a\r\nb", "DOS", "a\r\nb\r\n"},
        {"a\r\nb\n", "BINARY", "a\r\nb\r\n"},
        {"a\0b\n"s, "BINARY", "a b\r\n"},
    };
    for (const auto& c : cases) {
        open(c.bytes);
        EXPECT_EQ(buffer.file_mode_name(), c.mode);
        // A binary text refuses to be saved and its file stays untouched until a line end mode is
        // chosen.
        if (buffer.file_mode() == FileMode::binary) {
            EXPECT_EQ(buffer.save(), -1);
            EXPECT_EQ(folder.read("text.c").toStdString(), c.bytes);
            buffer.set_file_mode("Dos");
        }
        EXPECT_EQ(saved(), c.saved);
    }
}

TEST_F(TextFiles, AnOverwrittenFillerTurnsItsTabIntoASpace)
{
    open("\tb\n");
    // The tab spans columns 1 to 8. Writing into column 3 breaks it up into two blanks, the a and
    // five blanks before the b.
    go({3, 2});
    buffer.insert_mode(InsertModeOp::overwrite);
    type("a");
    EXPECT_EQ(saved(), "  a     b\n");
}

TEST_F(TextFiles, SavingKeepsModeAndLinks)
{
    const QString script = folder.write("run.sh", "one\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner | QFile::ExeGroup);
    const auto permissions = QFile::permissions(script);
    ASSERT_TRUE(QFile::link(script, folder.filePath("soft")));
    buffer.load(folder.filePath("soft"));
    type_at_start("2");
    EXPECT_EQ(buffer.save(), 0);
    EXPECT_TRUE(QFileInfo(folder.filePath("soft")).isSymLink());
    EXPECT_EQ(folder.read("run.sh"), "2one\n");
    EXPECT_EQ(QFile::permissions(script), permissions);

    // With a second name on the same file, saving has to write into that file; putting a new one
    // in its place would leave "hard" with the old bytes.
    hard_link(script, "hard");
    buffer.delete_at_cursor(2);
    EXPECT_EQ(buffer.save(), 0);
    EXPECT_EQ(folder.read("hard"), "2e\n");
}

TEST_F(TextFiles, AFailedSaveLeavesFileAndHistory)
{
    for (const bool linked : {false, true}) {
        // Of the old contents, one fits under the limit of 1000 bytes and the other does not,
        // while the new text exceeds it in both cases.
        for (const int old_size : {500, 3000}) {
            const QString name = QString("file%1%2").arg(linked).arg(old_size);
            const std::string old_bytes = std::string(old_size, 'o') + "  \n";
            const QString path = open(old_bytes, name);
            if (linked)
                hard_link(path, name + ".link");
            go({1, 2});
            buffer.insert_at_cursor(std::string(2000, 'n'));
            {
                const test_support::FileSizeLimit limit(1000);
                EXPECT_EQ(buffer.save(), -1);
            }
            EXPECT_EQ(folder.read(name).toStdString(), old_bytes);
            EXPECT_TRUE(buffer.is_modified());
            EXPECT_FALSE(buffer.file_changed());
            buffer.undo();
            // A successful save would have dropped the two trailing blanks, so this also shows
            // that the failed one left the text alone.
            EXPECT_EQ(text(), old_bytes);
        }
    }
    // Four texts and two links; a seventh entry would be a leftover of a failed save.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

TEST_F(TextFiles, AWriteProtectedTextIsSavedOnlyUnderAnotherName)
{
    const QString path = open("a\n");
    type_at_start("b");
    QFile::setPermissions(path, QFile::ReadOwner);
    // The change is reported once, and the second call finds nothing new.
    EXPECT_TRUE(buffer.writability_changed());
    EXPECT_FALSE(buffer.writability_changed());
    EXPECT_EQ(buffer.save(), -1);
    buffer.set_path(folder.filePath("copy"));
    EXPECT_EQ(saved(), "ba\n");

    buffer.load(path);
    EXPECT_TRUE(buffer.is_read_only());
    EXPECT_EQ(text(), "a\n");
}

TEST_F(TextFiles, AMissingFileIsANewTextButAnUnreadableOneIsLocked)
{
    EXPECT_EQ(buffer.load(folder.filePath("new.py")), 0);
    EXPECT_EQ(display.last_message, TextMessage::file_not_found);
    EXPECT_EQ(buffer.language(), syntax_by_name("Python"));
    buffer.insert_lines(1, "pass");
    EXPECT_EQ(saved(), "pass\n");

    // A folder exists but cannot be read as a file, which is an error, unlike the missing file
    // above.
    EXPECT_EQ(buffer.load(folder.path()), -1);
    EXPECT_EQ(display.last_message, TextMessage::read_error);
    EXPECT_FALSE(buffer.writability_changed());
    EXPECT_TRUE(buffer.is_read_only());
}

TEST_F(TextFiles, ReloadKeepsThePlaceAndOnFailureTheText)
{
    const QString path = open(numbered_lines(30));
    buffer.add_bookmark(4);
    buffer.add_bookmark(30);
    go({2, 20});
    type("x");
    EXPECT_FALSE(buffer.file_changed());
    folder.write("text.c", QByteArray::fromStdString(numbered_lines(25)));
    EXPECT_TRUE(buffer.file_changed());
    EXPECT_FALSE(buffer.file_changed());

    EXPECT_EQ(buffer.reload(), 0);
    EXPECT_EQ(buffer.cursor(), (TextPosition{3, 20}));
    EXPECT_EQ(buffer.bookmarks().lines(), std::vector{4});
    EXPECT_FALSE(buffer.is_modified());
    EXPECT_FALSE(buffer.undo());

    QFile::remove(path);
    EXPECT_EQ(buffer.reload(), -1);
    EXPECT_EQ(text(), numbered_lines(25));
}

TEST_F(TextFiles, TheFirstSaveMakesTheBackupOrFails)
{
    PnxConfigGroup settings;
    for (const auto& [mode, copy] : {std::pair{"ext", "text.c.bak"}, std::pair{"subdir", "backup/text.c"}}) {
        settings.write_string("backup_file_mode", mode);
        open("a\n");
        // The second save must not replace the backup, which keeps the bytes from before the first
        // one.
        for (const char* typed : {"b", "c"}) {
            type_at_start(typed);
            EXPECT_EQ(buffer.save(BackupPolicy::from_settings(settings)), 0);
        }
        EXPECT_EQ(folder.read(copy), "a\n");
    }
    // The earlier round left text.c.bak as a plain file, so it cannot serve as a folder. A backup
    // that cannot be made stops the save before the file is touched.
    for (const char* unusable : {"", "text.c.bak"}) {
        settings.write_string("backup_file_subdir", unusable);
        open("old\n");
        type_at_start("new");
        EXPECT_EQ(buffer.save(BackupPolicy::from_settings(settings)), -1);
        EXPECT_EQ(folder.read("text.c"), "old\n");
    }
}

} // namespace
