#pragma once

#include <QCoreApplication>
#include <QString>

#include <algorithm>

namespace test_support {

/// The whole number that a benchmark program was given as `--name=N`, at least 1, or the fallback without the option.
/// Google Benchmark leaves options it does not know to the program.
inline int bench_option(QLatin1String name, int fallback)
{
    const QString prefix = "--" + name + "=";
    for (const QString& argument : QCoreApplication::arguments()) {
        if (argument.startsWith(prefix))
            return std::max(1, argument.mid(prefix.size()).toInt());
    }
    return fallback;
}

} // namespace test_support
