#pragma once

#include <QByteArray>

#include <vector>

class PnxConfigGroup;

/// Makes an interface of each section that names a type, as loading a configuration does, and checks that what it
/// saves reads back to the same keys.
void read_interfaces(const PnxConfigGroup& sections);
/// For every interface type a configuration with the section that a new interface of it saves, one with them all,
/// and the test configurations.
std::vector<QByteArray> interface_sections();
