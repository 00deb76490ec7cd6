#pragma once

#include <QByteArray>

#include <vector>

class PnxConfigGroup;

/// Opens a window of each section that names a window type, as loading a configuration does, and checks that what it
/// saves reads back to the same keys.
void read_windows(const PnxConfigGroup& sections);
/// For every window type a configuration with the section that a new window of it saves, and the test
/// configurations.
std::vector<QByteArray> window_sections();
