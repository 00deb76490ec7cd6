#pragma once

#include "ecudesc/model/reader.h"
#include "ecudesc/model/workspace.h"
#include "support/files.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const PhString& text, std::ostream* stream)
{
    *stream << '"' << text.view() << '"';
}

namespace test_support {

/// Keeps what is written to it, by level and without line ends.
class RecordingLog : public PhLogListener {
public:
    std::vector<std::string> all;
    std::vector<std::string> infos;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;

private:
    void write(Level level, const std::string& text) override
    {
        all.push_back(text);
        (level == Level::error ? errors : level == Level::warning ? warnings : infos).push_back(text);
    }
};

/// Reads a file into the workspace, with the reader's messages in the log, and answers the reader's result.
template <class Reader>
int read_description(const std::string& file_name, PhWorkspace& workspace, PhLogListener& log)
{
    Reader reader(file_name);
    reader.set_listener(&log);
    return reader.parse(workspace);
}

/// A text written to a file and read into a workspace, which is not resolved yet.
template <class Reader>
struct LoadedDescription {
    explicit LoadedDescription(const QByteArray& text, const QString& name = "description")
        : file_name(folder.write(name, text).toStdString())
    {
        workspace.log_listener = &log;
        result = read_description<Reader>(file_name, workspace, log);
    }

    TempDir folder;
    std::string file_name;
    RecordingLog log;
    PhWorkspace workspace;
    int result = 0;
};

/// Each shorter cut of the whole text fails with a last error that names the file and the line where the cut falls.
template <class Reader>
void expect_every_cut_to_fail_at_its_line(const QByteArray& whole)
{
    for_each_cut(whole, [&](const QByteArray& text) {
        if (text == whole)
            return;
        const LoadedDescription<Reader> loaded(text);
        ASSERT_FALSE(loaded.log.errors.empty()) << text.size();
        EXPECT_THAT(loaded.log.errors.back(), testing::StartsWith("Error (" + loaded.file_name + ":" +
                                                                  std::to_string(text.count('\n') + 1) + "): "));
    });
}

/// The item `count` times between the list's tags, with "#" replaced by its number.
inline QByteArray list_of(const QByteArray& tag, int count, const QByteArray& item)
{
    QByteArray text = "<" + tag + ">\n";
    for (int index = 0; index < count; ++index)
        text += QByteArray(item).replace('#', QByteArray::number(index));
    return text + "</" + tag + ">\n";
}

} // namespace test_support
