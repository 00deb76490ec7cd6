#pragma once

#include <string_view>

/// Starts "fibex://project::channel", which stands for a database's file name when the database is a channel of a
/// FIBEX or AUTOSAR description.
constexpr std::string_view fibex_reference_prefix = "fibex://";
