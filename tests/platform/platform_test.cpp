#include "platform/clock.h"
#include "platform/consumed_file.h"
#include "platform/event.h"
#include "platform/file_holes.h"
#include "platform/output_file.h"
#include "platform/periodic_timer.h"
#include "platform/resident_heap.h"
#include "platform/scheduling.h"
#include "platform/termination.h"
#include "support/environment.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using platform::OutputFile;

TEST(Event, WaitingReportsTheFirstReadyHandleAndOnlyResetTakesTheSignal)
{
    ZelEvent first, second;
    const std::array handles{platform::no_handle, first.handle(), second.handle()};
    EXPECT_EQ(platform::wait_for_any(handles, 0), platform::wait_timed_out);

    const std::jthread setter([&] { second.set(); });
    EXPECT_EQ(platform::wait_for_any(handles, platform::wait_forever), 2);
    first.set();
    first.set();
    EXPECT_EQ(platform::wait_for_any(handles, 0), 1);
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(first.wait(1), -1);
}

namespace {

/// Whether the running system grants a thread of normal policy the slice it asks for, which came with version 6.12
bool system_grants_slices()
{
    utsname system{};
    int major = 0;
    int minor = 0;
    return uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
           std::pair(major, minor) >= std::pair(6, 12);
}

} // namespace

/// How a child process that runs `body` and then leaves with code 0 ends: its exit code, or minus the signal that
/// ended it. The body leaves with another code where it finds a fault.
int child_ending(void (*body)())
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

/// Leaves the child with `code` unless the handle has just become readable.
void expect_readable(platform::Handle handle, bool readable, int code)
{
    if ((platform::wait_for_any(std::array{handle}, 0) == 0) != readable)
        _exit(code);
}

template <int Signal>
void request_twice()
{
    const platform::Handle handle = platform::catch_session_end_requests();
    expect_readable(handle, false, 2);
    std::raise(Signal);
    expect_readable(handle, true, 3);
    std::raise(Signal);
    _exit(4);
}

TEST(TerminationRequest, TheFirstOnlyWakesTheProgramAndASecondEndsIt)
{
    EXPECT_EQ(child_ending(request_twice<SIGTERM>), -SIGTERM);
    EXPECT_EQ(child_ending(request_twice<SIGHUP>), -SIGHUP);
    EXPECT_EQ(child_ending(request_twice<SIGINT>), -SIGINT);

    // A hang-up that the program was started to ignore stays ignored.
    EXPECT_EQ(child_ending([] {
                  std::signal(SIGHUP, SIG_IGN);
                  const platform::Handle handle = platform::catch_session_end_requests();
                  std::raise(SIGHUP);
                  expect_readable(handle, false, 2);
                  std::raise(SIGTERM);
                  expect_readable(handle, true, 3);
              }),
              0);
    // The service waits for its own stop however often it is asked.
    EXPECT_EQ(child_ending([] {
                  const platform::Handle handle = platform::catch_termination_request();
                  std::raise(SIGTERM);
                  std::raise(SIGTERM);
                  expect_readable(handle, true, 2);
              }),
              0);
}

TEST(Scheduling, AShortSliceRequestKeepsTheThreadsPolicyAndNiceValue)
{
    std::thread([] {
        constexpr int nice_value = 3;
        ASSERT_EQ(setpriority(PRIO_PROCESS, 0, nice_value), 0);
        // An older system takes the request and ignores it, which is no success.
        EXPECT_EQ(platform::request_short_slices(), system_grants_slices());
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), nice_value);

        // Where the test may raise the thread, a real-time thread is left as it is.
        if (platform::set_thread_realtime(true) == 0) {
            EXPECT_FALSE(platform::request_short_slices());
            EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_FIFO);
        }
    }).join();
}

TEST(Scheduling, AMoveToAnotherProcessorLeavesTheThreadItsProcessors)
{
    std::thread([] {
        cpu_set_t allowed;
        ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        if (CPU_COUNT(&allowed) < 2) {
            EXPECT_FALSE(platform::move_thread_to_another_processor());
        } else {
            const int before = sched_getcpu();
            ASSERT_TRUE(platform::move_thread_to_another_processor());
            EXPECT_NE(sched_getcpu(), before);
            cpu_set_t after;
            ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
            EXPECT_TRUE(CPU_EQUAL(&after, &allowed));
        }

        // A thread confined to one processor stays there.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_FALSE(platform::move_thread_to_another_processor());
        cpu_set_t kept;
        ASSERT_EQ(sched_getaffinity(0, sizeof kept, &kept), 0);
        EXPECT_TRUE(CPU_EQUAL(&kept, &one));
    }).join();
}

TEST(PeriodicTimer, TellsWhenTheEarliestOfTheTicksTakenFellDue)
{
    using namespace std::chrono_literals;
    constexpr int64_t period_ns = 1'000'000;
    platform::PeriodicTimer timer;
    const int64_t started_ns = platform::monotonic_ns();
    ASSERT_TRUE(timer.start(2ms, 1ms));
    const int64_t first_due_from_ns = started_ns + 2 * period_ns;
    const int64_t first_due_until_ns = platform::monotonic_ns() + 2 * period_ns;

    // Each take follows on from the last, however many ticks it takes, and one that finds none changes nothing.
    int64_t next_due_ns = 0;
    const auto take = [&] {
        const int64_t before_ns = timer.earliest_taken_due_ns();
        const int64_t ticks = timer.acknowledge();
        const int64_t due_ns = timer.earliest_taken_due_ns();
        if (ticks == 0) {
            EXPECT_EQ(due_ns, before_ns);
        } else if (next_due_ns == 0) {
            EXPECT_GE(due_ns, first_due_from_ns);
            EXPECT_LE(due_ns, first_due_until_ns);
        } else {
            EXPECT_EQ(due_ns, next_due_ns);
        }
        if (ticks > 0)
            next_due_ns = due_ns + ticks * period_ns;
        return ticks;
    };
    take(); // most likely none due yet

    // Several ticks fall due before they are taken; the one that woke the thread is the earliest of them.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(platform::wait_for_any(std::array{timer.handle()}, 1000), 0);
        const int64_t woken_ns = platform::monotonic_ns();
        std::this_thread::sleep_for(3ms);
        EXPECT_GE(take(), 3);
        EXPECT_LE(timer.earliest_taken_due_ns(), woken_ns);
        take();
    }
}

TEST(OutputFile, AppendsPatchesAndNeverOverwritesInCreateMode)
{
    const test_support::TempDir dir;
    const QString path = dir.write("log", "head:");
    const std::string large(200'000, 'x');

    OutputFile file;
    EXPECT_FALSE(file.open(path, OutputFile::Mode::create_new));
    ASSERT_TRUE(file.open(path, OutputFile::Mode::append));
    file.write("a");
    file.write(large);
    file.write_at(0, "HE");
    file.write("cut");
    file.truncate(file.size() - 2);
    file.write("z");
    EXPECT_TRUE(file.close());
    EXPECT_EQ(dir.read("log").toStdString(), "HEad:a" + large + "cz");
}

TEST(OutputFile, EmptiesAnExistingFileInPlaceThroughItsLinks)
{
    const test_support::TempDir dir;
    const std::string file = dir.write("log", QByteArray(100'000, 'o')).toStdString();
    const std::string hard_link = dir.filePath("hard").toStdString();
    const std::string symbolic_link = dir.filePath("symbolic").toStdString();
    ASSERT_EQ(chmod(file.c_str(), S_IRUSR | S_IWUSR | S_IRGRP), 0);
    std::filesystem::create_hard_link(file, hard_link);
    std::filesystem::create_symlink(file, symbolic_link);

    for (const std::string& path : {file, symbolic_link}) {
        OutputFile output;
        ASSERT_TRUE(output.open(QString::fromStdString(path)));
        output.write("new " + path);
        EXPECT_TRUE(output.close());
        EXPECT_EQ(dir.read("hard").toStdString(), "new " + path);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(symbolic_link));
    EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, unsigned(S_IRUSR | S_IWUSR | S_IRGRP));
}

TEST(OutputFile, ReportsAFullDiskAtTheLatestOnClosing)
{
    OutputFile file;
    ASSERT_TRUE(file.open("/dev/full"));
    file.write("buffered");
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.error_text(), "No space left on device");
}

TEST(AtomicWrite, KeepsTheOldFileWhenWritingFails)
{
    const test_support::TempDir dir;
    const QString path = dir.write("file", "old");
    bool written = true;
    {
        const test_support::FileSizeLimit limit(4);
        written = platform::write_file_atomically(path, "longer than the limit");
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(dir.read("file"), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
}

TEST(AtomicWrite, LeavesAPipeInPlace)
{
    const test_support::TempDir dir;
    const std::string path = dir.filePath("pipe").toStdString();
    ASSERT_EQ(mkfifo(path.c_str(), S_IRWXU), 0);
    EXPECT_FALSE(platform::write_file_atomically(QString::fromStdString(path), "text"));
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

namespace {

long minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

bool system_populates_pages()
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t size = 4096;
    void* page = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool populated = page != MAP_FAILED && madvise(page, size, MADV_POPULATE_WRITE) == 0;
    if (page != MAP_FAILED)
        munmap(page, size);
    return populated;
#else
    return false;
#endif
}

/// How many of the whole pages from just after `piece` to the end of the heap are not resident
std::ptrdiff_t pages_absent_after(const char* piece)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(piece) + 1024 + page - 1) & ~(page - 1);
    const std::uintptr_t end = std::uintptr_t(sbrk(0)) & ~(page - 1);
    std::vector<unsigned char> resident(begin < end ? (end - begin) / page : 0);
    if (!resident.empty() && mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
        return -1;
    return std::ranges::count(resident, 0);
}

/// Counts pages of the heap, which only a system that populates them in advance and a build without a sanitizer's
/// heap of its own can show.
class ResidentHeapReserve : public testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the sanitizer keeps a heap of its own";
#endif
        if (!system_populates_pages())
            GTEST_SKIP() << "the system cannot make pages resident in advance";
    }
};

} // namespace

TEST_F(ResidentHeapReserve, ServesManySmallPiecesWithoutPageFaults)
{
    // About what a database of a megabyte takes: pieces of a signal's size, each written once
    constexpr std::size_t count = 8000;
    constexpr std::size_t piece_size = 200;
    const auto faults_of_filling = [](std::vector<std::unique_ptr<char[]>>& pieces) {
        const long before = minor_faults();
        for (auto& piece : pieces)
            piece = std::make_unique<char[]>(piece_size);
        return minor_faults() - before;
    };

    std::vector<std::unique_ptr<char[]>> plain(count);
    std::vector<std::unique_ptr<char[]>> reserved(count);
    const long faults_without = faults_of_filling(plain);
    long faults_with = 0;
    {
        const platform::ResidentHeapReserve reserve(count * (piece_size + 64));
        faults_with = faults_of_filling(reserved);
    }
    EXPECT_GT(faults_without, 200);
    EXPECT_LT(faults_with, faults_without / 10) << faults_with << " page faults against " << faults_without;
    // The pieces are the heap's own: they outlive the reserve and go back as usual.
    for (const auto& piece : reserved)
        EXPECT_EQ(piece[piece_size - 1], 0);
}

TEST_F(ResidentHeapReserve, KeepsUpWithAHeapThatGrowsBeyondIt)
{
    // A task that takes several times what it reserved
    constexpr std::size_t piece_size = 200;
    constexpr std::size_t reserved_bytes = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> pieces;
    platform::ResidentHeapReserve reserve(reserved_bytes);
    const auto heap_end_at_start = std::uintptr_t(sbrk(0));
    std::ptrdiff_t absent_before = 0;
    for (int growth = 0; growth < 4; ++growth) {
        SCOPED_TRACE(growth);
        // On until the heap has taken more from the system
        const auto heap_end = std::uintptr_t(sbrk(0));
        while (std::uintptr_t(sbrk(0)) == heap_end)
            pieces.push_back(std::make_unique<char[]>(piece_size));
        absent_before = std::max(absent_before, pages_absent_after(pieces.back().get()));
        reserve.keep_up();
        EXPECT_EQ(pages_absent_after(pieces.back().get()), 0);
    }
    EXPECT_GT(std::uintptr_t(sbrk(0)) - heap_end_at_start, 2 * reserved_bytes);
    EXPECT_GT(absent_before, 0) << "the heap grew into resident pages without help";
    for (const auto& piece : pieces)
        EXPECT_EQ(piece[piece_size - 1], 0);
}

TEST_F(ResidentHeapReserve, KeepsUpWithAHeapThatShrankAndGrowsAgain)
{
    constexpr std::size_t piece_size = 200;
    platform::ResidentHeapReserve reserve(256 * 1024);
    const auto grow_by = [](std::vector<std::unique_ptr<char[]>>& pieces, std::uintptr_t bytes) {
        const auto start = std::uintptr_t(sbrk(0));
        while (std::uintptr_t(sbrk(0)) < start + bytes)
            pieces.push_back(std::make_unique<char[]>(piece_size));
    };
    // The heap grows well beyond the reserve and is kept up with, then gives most of that back to the system
    std::vector<std::unique_ptr<char[]>> kept;
    grow_by(kept, 64 * 1024);
    std::vector<std::unique_ptr<char[]>> passing;
    grow_by(passing, 2 * 1024 * 1024);
    reserve.keep_up();
    const auto heap_end_grown = std::uintptr_t(sbrk(0));
    passing.clear();
    passing.shrink_to_fit();
    malloc_trim(0);
    ASSERT_LT(std::uintptr_t(sbrk(0)) + 1024 * 1024, heap_end_grown) << "the heap did not shrink";
    // as a task calls it between its steps
    reserve.keep_up();
    // Growing again into the pages that it gave back, which are new to the system
    grow_by(passing, 512 * 1024);
    ASSERT_LT(std::uintptr_t(sbrk(0)), heap_end_grown);
    const std::ptrdiff_t absent_before = pages_absent_after(passing.back().get());
    reserve.keep_up();
    EXPECT_EQ(pages_absent_after(passing.back().get()), 0) << absent_before << " pages were absent before";
}

TEST_F(ResidentHeapReserve, LeavesTheHeapsHandlingOfLargeBlocksAsItWas)
{
    // The heap learns from a large block given back to serve the next ones of its size from its own pages, without a
    // new mapping each time. A reserve must not stop it learning, for the rest of the program's life. In a program of
    // its own, for a heap that no reserve has touched before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                const platform::ResidentHeapReserve reserve(8 * 1024 * 1024);
            }
            constexpr std::size_t large = 1024 * 1024;
            void* first = std::malloc(large);
            const bool mapped_first = mallinfo2().hblks == 1;
            std::free(first);
            void* second = std::malloc(large);
            const bool mapped_second = mallinfo2().hblks == 1;
            std::free(second);
            std::exit(mapped_first && !mapped_second ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ConsumedFile, HoldsTheWholeFileAndWhatFollowsWhatWasGivenBack)
{
    // Around the size from which the file is read into huge pages, and a file of none
    constexpr std::size_t huge_from = 4 * 1024 * 1024;
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const test_support::TempDir dir;
    std::mt19937 random(28);
    for (const std::size_t size :
         {std::size_t(0), std::size_t(70'001), huge_from - 1, huge_from, 3 * huge_from + 4097}) {
        SCOPED_TRACE(size);
        QByteArray content(qsizetype(size), Qt::Uninitialized);
        for (char& byte : content)
            byte = char(random());
        auto file = platform::ConsumedFile::read(dir.write("file", content).toStdString());
        ASSERT_TRUE(file);
        std::span<char> bytes = file->bytes();
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin()));
        // Given back in steps, as a reader does
        for (std::size_t passed = 1; passed < size; passed = passed * 3 + 4099) {
            file->release_before(bytes.data() + passed);
            const std::span<char> rest = file->bytes();
            ASSERT_EQ(rest.data() + rest.size(), bytes.data() + bytes.size());
            ASSERT_GE(rest.size(), size - passed);
            ASSERT_TRUE(std::equal(rest.begin(), rest.end(), content.end() - qsizetype(rest.size())));
            // What lies a huge page and a step behind the reader is no longer held, on huge pages or not
            const std::size_t held_behind = 2 * 1024 * 1024 + 64 * 1024 + page;
            if (passed > held_behind) {
                unsigned char resident = 0;
                const auto behind = (std::uintptr_t(bytes.data()) + passed - held_behind) & ~(page - 1);
                EXPECT_NE(mincore(reinterpret_cast<void*>(behind), page, &resident), 0) << passed;
            }
        }
        file->release_before(bytes.data() + size);
        if (size >= huge_from) {
            EXPECT_TRUE(file->bytes().empty());
        }
    }
}

TEST(FileHoles, TellWhereTheLastDataBeforeAHoleEnd)
{
    // 64 kB of data, a hole to 32 MB, 64 kB of data there and a hole to 1 TB, as a recorder leaves the space it took
    constexpr int64_t megabyte = 1024 * 1024;
    constexpr int64_t terabyte = megabyte * megabyte;
    const test_support::TempDir dir;
    const QString path = dir.write("file", QByteArray(64 * 1024, 'x'));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(32 * megabyte));
        ASSERT_EQ(file.write(QByteArray(64 * 1024, 'y')), 64 * 1024);
        ASSERT_TRUE(file.resize(terabyte));
    }
    const int64_t second_end = 32 * megabyte + 64 * 1024;
    if (platform::data_end_before_holes(path, 0, terabyte) == terabyte)
        GTEST_SKIP() << "the file system does not tell holes from data";
    const struct {
        int64_t from, to, end;
    } cases[] = {
        {0, terabyte, second_end},
        {64 * 1024, terabyte, second_end},
        {second_end, terabyte, second_end}, // only the hole
        {terabyte - 1, terabyte, terabyte - 1},
        {0, 32 * megabyte, 64 * 1024}, // the data after `to` do not count
        {0, 32 * megabyte + 4096, 32 * megabyte + 4096},
    };
    for (const auto& [from, to, end] : cases)
        EXPECT_EQ(platform::data_end_before_holes(path, from, to), end) << from << " to " << to;
    EXPECT_EQ(platform::data_end_before_holes(dir.filePath("missing"), 0, terabyte), std::nullopt);
}
