#pragma once

#include <string>

class PnxConfigGroup;

/// The file text of the group's entries that are groups themselves, each as one section.
std::string config_sections_text(const PnxConfigGroup& sections);
