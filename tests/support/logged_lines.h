#pragma once

#include "support/fake_host.h"

#include <string>
#include <vector>

namespace test_support {

/// The lines of information that start with the prefix, without it.
inline std::vector<std::string> logged_lines(const FakeHost& host, const QString& prefix)
{
    std::vector<std::string> lines;
    for (const QString& line : host.log(ZelLogLevel::info).split('\n')) {
        if (line.startsWith(prefix))
            lines.push_back(line.mid(prefix.size()).toStdString());
    }
    return lines;
}

} // namespace test_support
