/*
 * Picks the reader for a file by comparing the end of its name with a table of extensions; the
 * first row that fits both the extension and the wanted use creates it.
 */
#include "ecudesc/readers.h"

#include "ecudesc/a2l/reader.h"
#include "ecudesc/autosar/reader.h"
#include "ecudesc/fibex/reader.h"
#include "ecudesc/odx/reader.h"

#include <QString>

namespace {

template <class Reader>
std::unique_ptr<PhReader> create(const std::string& file_name)
{
    return std::make_unique<Reader>(file_name);
}

struct Format {
    const char* extension;
    PhDescriptionUse use;
    std::unique_ptr<PhReader> (*create)(const std::string& file_name);
};

// The dot is part of the match: 'net.arxml' ends in 'rxml', not '.xml', so it passes the .xml row
// and reaches ArxmlReader.
constexpr Format formats[] = {
    {".a2l", PhDescriptionUse::diagnostics, create<Asap2Reader>},
    {".odx", PhDescriptionUse::diagnostics, create<OdxReader>},
    {".fbx", PhDescriptionUse::network, create<FbxReader>},
    {".fibex", PhDescriptionUse::network, create<FbxReader>},
    {".xml", PhDescriptionUse::network, create<FbxReader>},
    {".arxml", PhDescriptionUse::network, create<ArxmlReader>},
    {".autosar", PhDescriptionUse::network, create<ArxmlReader>},
};

} // namespace

std::unique_ptr<PhReader> ph_create_reader(const std::string& file_name, PhDescriptionUse use)
{
    const QString name = QString::fromStdString(file_name);
    for (const Format& format : formats) {
        // The use is checked as well, so 'car.xml' asked for as diagnostics gives null.
        if (format.use == use && name.endsWith(format.extension, Qt::CaseInsensitive))
            return format.create(file_name);
    }
    return nullptr;
}
