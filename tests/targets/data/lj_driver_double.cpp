// A stand-in for the U3 driver library: two devices, analog inputs at voltages that a test sets, a request list that
// `GoOne` runs (again, until a request starts a new one), failures on demand, an I2C device with a small memory, and
// a log of the calls. Tests load it under the library's name and steer it through the functions at the end.

#include "targets/lj_driver_api.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// C linkage keeps the names unmangled, so that they can be looked up in the loaded library; the
// visibility exports them even if the build hides symbols by default.
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// For I2C, `value` is the number of bytes and `x1` the address of the buffer. It is used when
// `GoOne` runs the request, so the buffer must live until then.
struct Request {
    int32_t io_type;
    int32_t channel;
    double value;
    intptr_t x1;
};

// `code` becomes the return value of the call that fetches this result, not that of `GoOne`.
struct Result {
    int32_t io_type;
    int32_t channel;
    double value;
    int32_t code;
};

// One state for all handles: a handle is logged but does not select a device's own data. The
// exports take `mutex`; `run`, `note` and `result_at` rely on it being held.
struct Driver {
    std::mutex mutex;
    std::vector<int32_t> serials{320012345, 320067890};
    std::array<double, 16> volts{};
    std::map<std::pair<int32_t, int32_t>, int32_t> refused; // requests refused when added
    std::map<std::pair<int32_t, int32_t>, int32_t> failed;  // results that fail
    int32_t open_failure = 0;
    int32_t go_failure = 0;
    std::vector<Request> list;
    bool list_done = true;
    std::vector<Result> results;
    std::size_t cursor = 0;
    std::array<uint8_t, 256> memory{};
    // Eight bits wide, so it wraps from 255 to 0 and always stays inside `memory`.
    uint8_t pointer = 0;
    std::vector<std::string> log;

    void note(const char* format, auto... values)
    {
        // Longer lines are cut to 159 characters.
        std::array<char, 160> line{};
        std::snprintf(line.data(), line.size(), format, values...);
        log.emplace_back(line.data());
    }
    Result run(const Request& request);
};

Driver& driver()
{
    static Driver instance;
    return instance;
}

Result Driver::run(const Request& request)
{
    Result result{request.io_type, request.channel, 0.0, 0};
    // Sets just the code; the request is still carried out, and values and memory change as usual.
    if (const auto fail = failed.find({request.io_type, request.channel}); fail != failed.end())
        result.code = fail->second;
    // Channels outside 0 to 15 read as 0.
    if (request.io_type == LJ_ioGET_AIN && request.channel >= 0 && request.channel < 16)
        result.value = volts[std::size_t(request.channel)];
    const auto count = std::size_t(request.value);
    auto* bytes = reinterpret_cast<uint8_t*>(request.x1);
    // Needs at least the pointer byte. Writing 10 aa bb (hex) stores aa at 0x10 and bb at 0x11,
    // and leaves the pointer at 0x12.
    if (request.io_type == LJ_ioI2C_COMMUNICATION && request.channel == LJ_chI2C_WRITE && count > 0) {
        // The first byte sets the memory's pointer; the others are stored from there on.
        pointer = bytes[0];
        for (std::size_t i = 1; i < count; ++i)
            memory[pointer++] = bytes[i];
    } else if (request.io_type == LJ_ioI2C_COMMUNICATION && request.channel == LJ_chI2C_READ) {
        // Reads on from the pointer, so a caller first writes the start address as a single byte.
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = memory[pointer++];
    }
    return result;
}

} // namespace

DOUBLE_EXPORT int32_t ListAll(int32_t, int32_t, int32_t* count, int32_t* serials, int32_t* ids, double* addresses)
{
    const std::scoped_lock lock(driver().mutex);
    *count = int32_t(driver().serials.size());
    for (std::size_t i = 0; i < driver().serials.size() && i < LJ_LIST_MAX; ++i) {
        serials[i] = driver().serials[i];
        // Positions from 1, the same numbers that `OpenLabJack` gives out as handles.
        ids[i] = int32_t(i + 1);
        addresses[i] = 0;
    }
    return 0;
}

DOUBLE_EXPORT int32_t OpenLabJack(int32_t, int32_t, const char* address, int32_t first_found, int32_t* handle)
{
    const std::scoped_lock lock(driver().mutex);
    driver().note("OpenLabJack %s %d", address, first_found);
    if (driver().open_failure != 0)
        return driver().open_failure;
    for (std::size_t i = 0; i < driver().serials.size(); ++i) {
        // The address is compared as decimal text: "320067890" opens the second device with handle
        // 2. With `first_found` the address does not matter.
        if (first_found || std::to_string(driver().serials[i]) == address) {
            *handle = int32_t(i + 1);
            return 0;
        }
    }
    return 1015;
}

// Changes no state but the log; it answers 0 or the code set for this request.
DOUBLE_EXPORT int32_t ePut(int32_t handle, int32_t io_type, int32_t channel, double value, intptr_t x1)
{
    const std::scoped_lock lock(driver().mutex);
    driver().note("ePut %d %d %d %.0f %ld", handle, io_type, channel, value, long(x1));
    const auto refused = driver().refused.find({io_type, channel});
    return refused == driver().refused.end() ? 0 : refused->second;
}

DOUBLE_EXPORT int32_t AddRequest(int32_t handle, int32_t io_type, int32_t channel, double value, intptr_t x1, double)
{
    const std::scoped_lock lock(driver().mutex);
    driver().note("AddRequest %d %d %d %.0f", handle, io_type, channel, value);
    // Returns before the list is touched, so a refused request neither starts a new list nor joins
    // the current one.
    if (const auto refused = driver().refused.find({io_type, channel}); refused != driver().refused.end())
        return refused->second;
    // The first request after a run starts a new list. Add, add, go, go runs both requests twice;
    // one more add leaves a list of one.
    if (driver().list_done) {
        driver().list.clear();
        driver().list_done = false;
    }
    driver().list.push_back({io_type, channel, value, x1});
    return 0;
}

DOUBLE_EXPORT int32_t GoOne(int32_t handle)
{
    const std::scoped_lock lock(driver().mutex);
    driver().note("GoOne %d", handle);
    driver().list_done = true;
    // Dropped before the failure check, so after a failed run there are no old results to fetch.
    // The list itself stays and can run again.
    driver().results.clear();
    driver().cursor = 0;
    if (driver().go_failure != 0)
        return driver().go_failure;
    // A request that fails does not stop the others, and the call still answers 0.
    for (const Request& request : driver().list)
        driver().results.push_back(driver().run(request));
    return 0;
}

namespace {

int32_t result_at(std::size_t index, int32_t* io_type, int32_t* channel, double* value)
{
    // Past the end the outputs and the cursor stay untouched, and the code tells the caller to
    // stop fetching.
    if (index >= driver().results.size())
        return LJ_FIRST_NO_RESULT + 1;
    const Result& result = driver().results[index];
    *io_type = result.io_type;
    *channel = result.channel;
    *value = result.value;
    // Ties the two fetch calls together: `GetFirstResult` takes index 0, and each `GetNextResult`
    // the one after.
    driver().cursor = index + 1;
    return result.code;
}

} // namespace

DOUBLE_EXPORT int32_t GetFirstResult(int32_t, int32_t* io_type, int32_t* channel, double* value, intptr_t*, double*)
{
    const std::scoped_lock lock(driver().mutex);
    return result_at(0, io_type, channel, value);
}

DOUBLE_EXPORT int32_t GetNextResult(int32_t, int32_t* io_type, int32_t* channel, double* value, intptr_t*, double*)
{
    const std::scoped_lock lock(driver().mutex);
    return result_at(driver().cursor, io_type, channel, value);
}

DOUBLE_EXPORT double GetDriverVersion(void)
{
    return 3.46;
}

// Steering

DOUBLE_EXPORT void lj_double_reset(void)
{
    const std::scoped_lock lock(driver().mutex);
    driver().volts.fill(0);
    driver().refused.clear();
    driver().failed.clear();
    driver().open_failure = driver().go_failure = 0;
    driver().list.clear();
    driver().list_done = true;
    driver().results.clear();
    driver().memory.fill(0);
    driver().log.clear();
}

DOUBLE_EXPORT void lj_double_set_volts(int32_t channel, double volts)
{
    const std::scoped_lock lock(driver().mutex);
    // `at` throws for a channel outside 0 to 15; a negative one becomes a huge index.
    driver().volts.at(std::size_t(channel)) = volts;
}

/// A non-zero code makes adding that request fail (`refuse`), or its result (otherwise).
DOUBLE_EXPORT void lj_double_fail_request(int32_t io_type, int32_t channel, int32_t code, int32_t refuse)
{
    const std::scoped_lock lock(driver().mutex);
    // `AddRequest` and `ePut` answer from the first table at once; the second shows when the
    // result is fetched after `GoOne`.
    auto& table = refuse ? driver().refused : driver().failed;
    if (code == 0)
        table.erase({io_type, channel});
    else
        table[{io_type, channel}] = code;
}

DOUBLE_EXPORT void lj_double_fail_open(int32_t code)
{
    const std::scoped_lock lock(driver().mutex);
    driver().open_failure = code;
}

// Applies to every run until it is set back to 0.
DOUBLE_EXPORT void lj_double_fail_go(int32_t code)
{
    const std::scoped_lock lock(driver().mutex);
    driver().go_failure = code;
}

DOUBLE_EXPORT void lj_double_set_memory(int32_t address, uint8_t value)
{
    const std::scoped_lock lock(driver().mutex);
    // Leaves the I2C pointer where it is.
    driver().memory.at(std::size_t(address)) = value;
}

DOUBLE_EXPORT int32_t lj_double_memory(int32_t address)
{
    const std::scoped_lock lock(driver().mutex);
    return driver().memory.at(std::size_t(address));
}

DOUBLE_EXPORT int32_t lj_double_log_count(void)
{
    const std::scoped_lock lock(driver().mutex);
    return int32_t(driver().log.size());
}

/// Copies a logged call, such as "ePut 2 2006 0 49151 0", into the buffer.
DOUBLE_EXPORT int32_t lj_double_log_entry(int32_t index, char* buffer, int32_t size)
{
    const std::scoped_lock lock(driver().mutex);
    // 0 means no such entry or no room for a terminator. Otherwise the text is copied, cut to
    // `size` if need be, and the answer is 1.
    if (index < 0 || std::size_t(index) >= driver().log.size() || size < 1)
        return 0;
    std::snprintf(buffer, std::size_t(size), "%s", driver().log[std::size_t(index)].c_str());
    return 1;
}
