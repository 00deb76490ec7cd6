#pragma once

#include <string_view>

class PnxConfigGroup;

/// Appends the sections of a configuration text to the group. Never fails: what makes no sense is passed over.
void parse_config_sections(std::string_view text, PnxConfigGroup& sections);
