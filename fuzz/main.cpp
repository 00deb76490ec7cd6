// zel_fuzz                                  lists the readers
// zel_fuzz READER seeds FOLDER              writes the files that the reader's fuzzing starts from
// zel_fuzz READER [-OPTION=VALUE] FOLDER    fuzzes the reader, and collects in the folder what reaches new code
// zel_fuzz READER FILE...                   reads these files, to repeat a finding

#include "coverage.h"
#include "readers.h"
#include "support/environment.h"
#include "support/files.h"

#include <QDir>

#include <cstdio>

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t* data, size_t size));

namespace {

void write_file(const QString& path, const QByteArray& content)
{
    QFile::remove(path); // overwriting would wait for the disk
    QFile file(path);
    if (!file.open(QFile::WriteOnly) || file.write(content) != content.size() || !file.flush())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

int write_seeds(const FuzzedReader& reader, const QDir& folder)
{
    folder.mkpath(".");
    const std::vector<QByteArray> seeds = reader.seeds();
    for (size_t i = 0; i < seeds.size(); ++i)
        write_file(folder.filePath("seed-" + QString::number(i)), seeds[i]);
    return seeds.empty() ? EXIT_FAILURE : EXIT_SUCCESS;
}

/// libFuzzer takes the arguments behind the first, and ends the process itself.
int fuzz(const FuzzedReader& reader, int argc, char** argv)
{
    static const test_support::TempDir folder;
    static const QString path = folder.filePath("input." + reader.name);
    static const FuzzedReader::Read read = reader.read;

    register_coverage_counters();
    return LLVMFuzzerRunDriver(&argc, &argv, [](const uint8_t* data, size_t size) {
        write_file(path, QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
        read(path);
        return 0;
    });
}

} // namespace

int main(int argc, char** argv)
{
    const test_support::Environment environment(argc, argv);
    const std::vector<FuzzedReader> readers = fuzzed_readers();
    if (argc == 1) {
        for (const FuzzedReader& reader : readers)
            std::puts(qUtf8Printable(reader.name));
        return EXIT_SUCCESS;
    }

    const auto reader = std::ranges::find(readers, QString(argv[1]), &FuzzedReader::name);
    if (reader == readers.end()) {
        std::fprintf(stderr, "There is no reader \"%s\". Without arguments, this program lists them.\n", argv[1]);
        return EXIT_FAILURE;
    }
    if (argc == 4 && std::string_view(argv[2]) == "seeds")
        return write_seeds(*reader, QDir(argv[3]));
    return fuzz(*reader, argc - 1, argv + 1);
}
