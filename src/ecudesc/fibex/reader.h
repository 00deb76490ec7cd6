#pragma once

#include "ecudesc/xml/reader.h"

/// Reads a FIBEX file into one new `PhLayer` of the type `project`. References are bound while reading, within the
/// file; a few that name nothing become placeholders.
class FbxReader : public XmlReader {
public:
    explicit FbxReader(std::string file_name);

    const char* name() const override { return "FBX"; }

private:
    int read_document(PhWorkspace& workspace, XmlNodeRef document) override;
};
