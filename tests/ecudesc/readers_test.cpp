/*
 * Checks that ph_create_reader chooses by extension, whatever its case, and by use: .odx has a
 * reader for diagnostics and none for network.
 */
#include "ecudesc/readers.h"

#include <gtest/gtest.h>

TEST(Readers, AreChosenByExtensionAndUse)
{
    using enum PhDescriptionUse;
    const struct {
        const char* file_name;
        PhDescriptionUse use;
        const char* reader;
    } cases[] = {
        {"ecu.A2L", diagnostics, "ASAP2"}, {"ecu.odx", diagnostics, "ODX2"}, {"/some.dir/ECU.ODX", diagnostics, "ODX2"},
        {"ecu.odx", network, ""},          {"bus.fbx", network, "FBX"},      {"bus.Fibex", network, "FBX"},
        {"bus.xml", network, "FBX"},       {"bus.arxml", network, "ARXML"},  {"bus.AUTOSAR", network, "ARXML"},
        {"ecu.odx.bak", diagnostics, ""},
    };
    for (const auto& c : cases) {
        const auto reader = ph_create_reader(c.file_name, c.use);
        // A null reader is a valid answer for an unsupported pairing and is compared as an empty
        // name.
        EXPECT_STREQ(reader ? reader->name() : "", c.reader) << c.file_name;
    }
}
