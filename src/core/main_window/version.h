#pragma once

#include <QString>

namespace zel_version {

constexpr int major_number = 3;
constexpr int minor_number = 8;
constexpr auto release_label = " for Linux";
constexpr auto release_date = "28.03.2018";

/// "V3.8" and the release label.
inline QString text()
{
    return QString("V%1.%2%3").arg(major_number).arg(minor_number).arg(release_label);
}

} // namespace zel_version
