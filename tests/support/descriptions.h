#pragma once

#include "ecudesc/model/reader.h"
#include "ecudesc/model/workspace.h"
#include "support/files.h"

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

/// A text written to a file and read into a workspace, which is not resolved yet.
template <class Reader>
struct LoadedDescription {
    explicit LoadedDescription(const QByteArray& text, const QString& name = "description")
        : file_name(folder.write(name, text).toStdString())
    {
        workspace.log_listener = &log;
        Reader reader(file_name);
        reader.set_listener(&log);
        result = reader.parse(workspace);
    }

    TempDir folder;
    std::string file_name;
    RecordingLog log;
    PhWorkspace workspace;
    int result = 0;
};

/// The item `count` times between the list's tags, with "#" replaced by its number.
inline QByteArray list_of(const QByteArray& tag, int count, const QByteArray& item)
{
    QByteArray text = "<" + tag + ">\n";
    for (int index = 0; index < count; ++index)
        text += QByteArray(item).replace('#', QByteArray::number(index));
    return text + "</" + tag + ">\n";
}

} // namespace test_support
