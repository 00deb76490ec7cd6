// zel_fuzz                                  lists the readers
// zel_fuzz READER seeds FOLDER              writes the files that the reader's fuzzing starts from
// zel_fuzz READER [-OPTION=VALUE] FOLDER    fuzzes the reader, and collects in the folder what reaches new code
// zel_fuzz READER FILE...                   reads these files, to repeat a finding
// zel_fuzz READER -minimize_crash=1 -max_total_time=SECONDS -exact_artifact_path=OUTPUT FILE
//                                           shrinks a finding
//
// For some options libFuzzer starts the program again, with its own arguments only. The reader's name reaches that
// process in the environment variable ZEL_FUZZ_READER.

#include "coverage.h"
#include "readers.h"
#include "support/environment.h"
#include "support/files.h"

#include <QDir>

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t* data, size_t size));

// A finding of UndefinedBehaviorSanitizer ends in a signal, which libFuzzer catches to save the input, however the
// program is started.
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:abort_on_error=1";
}

namespace {

constexpr char reader_variable[] = "ZEL_FUZZ_READER";

int write_seeds(const FuzzedReader& reader, const QDir& folder)
{
    folder.mkpath(".");
    const std::vector<QByteArray> seeds = reader.seeds();
    for (size_t i = 0; i < seeds.size(); ++i)
        write_file(folder.filePath("seed-" + QString::number(i)), seeds[i]);
    return seeds.empty() ? EXIT_FAILURE : EXIT_SUCCESS;
}

/// libFuzzer takes the program's name and its own arguments, starts the program again with them where an option asks
/// for it, and ends the process itself.
int fuzz(const FuzzedReader& reader, std::vector<char*> arguments)
{
    static const test_support::TempDir folder;
    static const QString path = folder.filePath("input." + reader.name);
    static const FuzzedReader::Read read = reader.read;

    if (!qputenv(reader_variable, reader.name.toUtf8()))
        qFatal("Cannot set %s", reader_variable);
    static std::vector<char*> kept = std::move(arguments);
    int argc = int(kept.size());
    kept.push_back(nullptr);
    char** argv = kept.data();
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

    // A name never starts with '-', an option always does.
    const bool restarted = argv[1][0] == '-' && qEnvironmentVariableIsSet(reader_variable);
    const QString name = restarted ? qEnvironmentVariable(reader_variable) : QString(argv[1]);
    const auto reader = std::ranges::find(readers, name, &FuzzedReader::name);
    if (reader == readers.end()) {
        std::fprintf(stderr, "There is no reader \"%s\". Without arguments, this program lists them.\n",
                     qUtf8Printable(name));
        return EXIT_FAILURE;
    }
    if (!restarted && argc == 4 && std::string_view(argv[2]) == "seeds")
        return write_seeds(*reader, QDir(argv[3]));

    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + (restarted ? 1 : 2), argv + argc);
    return fuzz(*reader, std::move(arguments));
}
