#pragma once

#include "ecudesc/model/reader.h"

/// Reads an A2L file (ASAM MCD-2 MC) into a project layer with a layer for each module. The grammar is strict: the
/// first error ends the parse, and what was read before it stays in the workspace. References to later definitions are
/// placeholders until the workspace is resolved.
class Asap2Reader : public PhReader {
public:
    using PhReader::PhReader;

    const char* name() const override { return "ASAP2"; }
    int parse(PhWorkspace& workspace) override;
};
