#pragma once

#include "ecudesc/xml/reader.h"

/// Reads an AUTOSAR system description, of release 3 or 4, into one layer named "ROOT". References bind to the
/// elements of the same file in whatever order it has them, so the workspace need not be resolved.
class ArxmlReader : public XmlReader {
public:
    explicit ArxmlReader(std::string file_name);

    const char* name() const override { return "ARXML"; }

private:
    int read_document(PhWorkspace& workspace, XmlNodeRef document) override;
};
