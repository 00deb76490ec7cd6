#pragma once

#include "ecudesc/a2l/reader.h"
#include "support/descriptions.h"

#include <gmock/gmock.h>

struct Loaded : test_support::LoadedDescription<Asap2Reader> {
    using LoadedDescription::LoadedDescription;

    PhLayer& module() const { return *workspace.layers.first_element()->children().last_element(); }

    /// How the reader's messages about a line start.
    std::string at_line(int line) const { return "File '" + file_name + "', Line " + std::to_string(line) + ": "; }
};

inline QByteArray fixture(const QString& name)
{
    return test_support::read_file(ZEL_TEST_DATA_DIR + "/" + name).trimmed();
}

/// A file whose second line is the content of its module.
inline QByteArray in_module(const QByteArray& content)
{
    return "/begin PROJECT P \"\" /begin MODULE M \"\"\n" + content + "\n/end MODULE /end PROJECT";
}

/// -1 for a number that was not stored.
inline int32_t int_of(const PhProperty* property)
{
    return ph_int_or(property, -1);
}

inline std::vector<double> numbers_of(const PhList<PhProperty>& list)
{
    std::vector<double> numbers;
    for (const PhProperty* property : list)
        numbers.push_back(property->to_double());
    return numbers;
}
