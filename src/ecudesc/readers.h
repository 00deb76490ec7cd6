#pragma once

#include "ecudesc/model/reader.h"

#include <memory>

/// The diagnostics and the networks each have a workspace and file formats of their own.
enum class PhDescriptionUse { diagnostics, network };

/// The reader for a file, by its extension in either case; null if no format of that use has the extension.
std::unique_ptr<PhReader> ph_create_reader(const std::string& file_name, PhDescriptionUse use);
