/*
 * Checks which formats the registry offers, how a cluster gets its name from a path, how the
 * loaders take damaged databases, and which lines of a map file give symbols. Database content is
 * written to a temporary folder and read back through LoadedFile, which picks the format by
 * extension and records the errors that the tests count.
 */
#include "loaded_file.h"

#include "netdb/file_io_dbc.h"
#include "netdb/map_file_reader.h"

TEST(FileFormat, ListsDbcThenLdfOnce)
{
    // The second call must add nothing: the list compared below has one entry for each format,
    // with dbc first.
    register_network_database_formats();
    register_network_database_formats();
    std::vector<std::pair<std::string, unsigned>> formats;
    for (const CANdbFileFormat& format : CANdbFileFormat::all())
        formats.emplace_back(format.extension, format.flags);
    EXPECT_EQ(formats, (decltype(formats){{"dbc", 3}, {"ldf", 1}}));
    EXPECT_EQ(CANdbFileFormat::find_by_extension("txt"), nullptr);
}

TEST(FileFormat, NamesTheClusterAfterTheFile)
{
    // The name ends at the first dot after the folders, so body.v2.dbc gives body and the dot in
    // data.d does no harm. Both kinds of slash part folders, and 120 characters are cut to 100.
    const std::pair<std::string, std::string> cases[] = {
        {"/data.d/body.v2.dbc", "body"},
        {"C:\\data\\chassis.dbc", "chassis"},
        {"fibex://Car::A", "Car::A"},
        {"", "unkown"},
        {std::string(120, 'x'), std::string(100, 'x')},
    };
    for (const auto& [file_name, name] : cases) {
        CANdbCluster cluster;
        CANdbFileIoDbc(file_name).set_cluster_name(cluster);
        EXPECT_EQ(cluster.name(), name);
    }
}

TEST(FileFormat, DamagedFilesLoadOrFailWithOneError)
{
    constexpr int max_cuts = 5000;
    const test_support::TempDir folder;
    for (const QString& path : database_files("*.dbc") + database_files("*.ldf")) {
        // The file keeps its own name, since the extension selects the format. A failed assertion
        // leaves just this lambda, not the test.
        const auto load = [&](const QByteArray& content) {
            const LoadedFile file(folder.write(QFileInfo(path).fileName(), content));
            // A load that fails reports exactly one error, and one that succeeds reports none.
            ASSERT_EQ(file.errors.size(), file.result == 0 ? 0U : 1U);
            const std::vector<uint8_t> payload(8, 1);
            for (const auto& message : file.cluster.messages()) {
                for (const auto& signal : message->signal_list())
                    signal->add_listener([](const CANdbRawValue&, int64_t) {});
                // Whatever was loaded must be usable: a message has to be found under its own key,
                // even if the damage changed its signals.
                ASSERT_GE(file.cluster.decode_frame(message->key(), payload.data(), payload.size(), 0), 1);
            }
        };
        const QByteArray start = test_support::read_file(path).left(max_cuts);
        test_support::for_each_cut(start, load);
        test_support::for_each_mutation(start, 1000, load);
    }
}

TEST(MapFile, ReadsSymbolLinesAndNothingElse)
{
    const test_support::TempDir folder;
    // Linker map lines come first, then symbol lists with an address, an optional size and a type
    // letter. Regions, sections, sizes, moves of the location counter, unprovided symbols and
    // undefined ones must give nothing.
    const QString path = folder.write("ecu.map", "RAM              0x20000000         0x00008000         xrw\n"
                                                 " .bss           0x20000010       0x24 main.o\n"
                                                 " .bss.a_section_with_a_long_name\n"
                                                 "                0x20000034        0x4 main.o\n"
                                                 "                0x0000000020000010                speed\r\n"
                                                 "                0x28 (size before relaxing)\n"
                                                 "                0x20000038                . = ALIGN (0x4)\n"
                                                 "                0x20008000                _estack = 0x20008000\n"
                                                 "                0x20000400                PROVIDE (end = .)\n"
                                                 "                [!provide]                PROVIDE (unused = .)\n"
                                                 "         U memcpy\n"
                                                 "20000020 b count.0\n"
                                                 "ffffffff80000024 00000004 D limit");
    MapFileReader reader(path.toStdString());
    ASSERT_EQ(reader.read(), 0);
    // Symbols stay in the order of the file, not of their addresses.
    const std::vector<MapFileReader::Symbol> expected{{"speed", 0x20000010},
                                                      {"_estack", 0x20008000},
                                                      {"end", 0x20000400},
                                                      {"count.0", 0x20000020},
                                                      {"limit", 0xffffffff80000024}};
    EXPECT_EQ(reader.symbols(), expected);
    EXPECT_EQ(MapFileReader("").read(), -1);
    EXPECT_EQ(MapFileReader(folder.filePath("missing.map").toStdString()).read(), -2);
}
