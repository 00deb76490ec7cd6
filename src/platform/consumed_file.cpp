#include "platform/consumed_file.h"

#include "platform/descriptor.h"
#include "platform/resident_heap.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <tuple>
#include <utility>

namespace platform {
namespace {

/// Fewer bytes than this are not worth a call to give them back.
constexpr std::size_t release_step = 64 * 1024;

std::size_t page_size()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t whole_pages(std::size_t bytes)
{
    return (bytes + page_size() - 1) / page_size() * page_size();
}

/// From this size on, the pages are worth making huge ones where they can be.
constexpr std::size_t large_file_size = 4 * 1024 * 1024;

/// The bytes of the processor's huge pages, where the system backs memory with them on request.
constexpr std::uintptr_t huge_page_size = 2 * 1024 * 1024;

char* map_pages(std::size_t bytes)
{
    // Made resident at once: that costs less than a page fault for each page as the file is read into it.
    const bool large = bytes >= large_file_size;
    void* pages =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (large ? 0 : MAP_POPULATE), -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    if (large)
        make_resident(pages, bytes);
    return static_cast<char*>(pages);
}

/// Where the whole huge pages within `bytes` from `start` begin and end, as addresses; equal where there are none.
std::pair<std::uintptr_t, std::uintptr_t> huge_part(const char* start, std::size_t bytes)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t huge_begin = (begin + huge_page_size - 1) & ~(huge_page_size - 1);
    const std::uintptr_t huge_end = (begin + bytes) & ~(huge_page_size - 1);
    return huge_begin < huge_end ? std::pair(huge_begin, huge_end) : std::pair(begin, begin);
}

} // namespace

std::optional<ConsumedFile> ConsumedFile::read(const std::string& path)
{
    // Anything but a plain file is left unopened: opening a pipe would wait for its writer and closing it would drop
    // what that writer sent. A file swapped for a pipe meanwhile opens at once and is then passed over; a plain file is
    // then read as usual, waiting where its file system makes it wait.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file || fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(file.handle(), F_SETFL, 0) != 0)
        return std::nullopt;
    // One byte more than the file holds, so that a file that stays as it is ends in one read.
    std::size_t mapped = whole_pages(std::size_t(status.st_size) + 1);
    char* pages = map_pages(mapped);
    if (!pages)
        return std::nullopt;
    ConsumedFile result(pages, mapped, 0);
    if (mapped >= large_file_size)
        std::tie(result.huge_begin_, result.huge_end_) = huge_part(pages, mapped);
    std::size_t length = 0;
    for (;;) {
        if (length == result.mapped_) {
            // The file grew meanwhile: read on to its end.
            void* larger = mremap(result.mapping_, result.mapped_, result.mapped_ * 2, MREMAP_MAYMOVE);
            if (larger == MAP_FAILED)
                return std::nullopt;
            result.mapping_ = result.begin_ = static_cast<char*>(larger);
            result.mapped_ *= 2;
            // Where its huge pages lie now is not known: it is given back in small steps.
            result.huge_begin_ = result.huge_end_ = 0;
        }
        const ssize_t count = ::read(file.handle(), result.mapping_ + length, result.mapped_ - length);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        length += std::size_t(count);
    }
    result.end_ = result.begin_ + length;
    return result;
}

ConsumedFile::ConsumedFile(char* mapping, std::size_t mapped, std::size_t length)
    : mapping_(mapping), mapped_(mapped), begin_(mapping), end_(mapping + length)
{
}

ConsumedFile::ConsumedFile(ConsumedFile&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)), mapped_(std::exchange(other.mapped_, 0)),
      begin_(std::exchange(other.begin_, nullptr)), end_(std::exchange(other.end_, nullptr)),
      huge_begin_(std::exchange(other.huge_begin_, 0)), huge_end_(std::exchange(other.huge_end_, 0))
{
}

ConsumedFile& ConsumedFile::operator=(ConsumedFile&& other) noexcept
{
    if (this != &other) {
        release();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
        begin_ = std::exchange(other.begin_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        huge_begin_ = std::exchange(other.huge_begin_, 0);
        huge_end_ = std::exchange(other.huge_end_, 0);
    }
    return *this;
}

ConsumedFile::~ConsumedFile()
{
    release();
}

void ConsumedFile::release()
{
    if (mapping_)
        munmap(mapping_, mapped_);
    mapping_ = nullptr;
    mapped_ = 0;
    begin_ = end_ = nullptr;
    huge_begin_ = huge_end_ = 0;
}

void ConsumedFile::release_before(const char* position)
{
    // Called for every statement of a text, and mostly with less than a step passed
    if (position < begin_ || position > end_ || std::size_t(position - mapping_) < release_step)
        return;
    auto until = reinterpret_cast<std::uintptr_t>(position) & ~std::uintptr_t(page_size() - 1);
    // A huge page goes whole: giving back part of one would split it, and free none of its memory until the rest goes.
    if (until >= huge_begin_ && until < huge_end_)
        until &= ~(huge_page_size - 1);
    const std::size_t passed = until - reinterpret_cast<std::uintptr_t>(mapping_);
    if (until <= reinterpret_cast<std::uintptr_t>(mapping_) || passed < release_step)
        return;
    munmap(mapping_, passed);
    mapping_ += passed;
    mapped_ -= passed;
    begin_ += position - begin_;
}

} // namespace platform
