#pragma once

// Precedes every test source: declares what ZEL_TEST_DATA_DIR (a QString) needs, and lets GoogleTest show Qt's texts
// readably in a failed expectation.

#include "support/environment.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* stream)
{
    *stream << '"' << bytes.toStdString() << '"';
}
