// A stand-in for the OPC client library: one in-memory server per name, with typed items, their data type and
// description properties, a log of writes, and a thread of its own that reports changes, as the real library does.
// Tests load it under the library's name and steer it through the functions at the end.

#include "targets/opc_client_api.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// C linkage keeps the plain function names, so a loader can look them up by name; default
// visibility keeps them exported even if the build hides symbols.
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// For a text item the characters live in text. The text pointer inside value may be stale, so
// readers go through give(), which takes the characters from text.
struct Item {
    std::string name;
    uint16_t vt = OPC_VT_I4;
    std::string description;
    OpcVariant value{};
    std::u16string text;
};

// A change waiting for the worker, with its own copy of the characters because the caller's buffer
// may be gone by the time it is reported.
struct Change {
    std::string item;
    OpcVariant value{};
    std::u16string text;
};

struct Written {
    std::string item;
    uint16_t vt;
    double number;
    std::u16string text;
};

struct Server {
    std::mutex mutex; // also held while a change is reported, as a library with one lock would
    // Shared by the worker, which waits for work, and by opc_double_wait_idle(), which waits for
    // its end. Signals therefore use notify_all; notify_one could wake the wrong side.
    std::condition_variable wake;
    std::vector<std::string> servers;
    std::vector<Item> items;
    std::map<std::string, int> calls;
    std::vector<Written> writes;
    bool connected = false;
    // -1 means no group, and report() then calls nobody.
    int32_t group = -1;
    std::map<int32_t, void*> records; // item handle -> record
    OpcDataChangedFunction notify = nullptr;
    bool fail_reads = false;
    bool fail_writes = false;
    std::deque<Change> changes;
    int stream_left = 0;
    std::string stream_item;
    std::chrono::nanoseconds stream_period{};
    int32_t stream_value = 0;
    bool reporting = false;
    bool ending = false;
    // Declared last so that the members above exist before the thread starts to use them in run().
    std::thread worker;

    Server();
    ~Server();
    void run();
    Item* find(const char* name);
    void report(std::unique_lock<std::mutex>& lock, const std::string& item, const OpcVariant& value);
};

Server& server()
{
    static Server instance;
    return instance;
}

// The thread runs on this rather than through server(), whose static instance is still being built
// at this point.
Server::Server() : worker([this] { run(); }) {}

Server::~Server()
{
    {
        // The flag is set under the mutex; otherwise the worker could test it, miss the signal and
        // sleep on, and join() would hang.
        const std::scoped_lock lock(mutex);
        ending = true;
    }
    wake.notify_all();
    worker.join();
}

// Needs the mutex held. The pointer holds only until items is next changed in size. With duplicate
// names the first item wins; null or unknown names give nullptr.
Item* Server::find(const char* name)
{
    for (Item& item : items)
        if (name && item.name == name)
            return &item;
    return nullptr;
}

// Runs with the mutex held through the callback. A callback that calls one of the exported
// functions on this thread would lock the same non-recursive mutex again, so it must not do so.
// The value pointer is meant for the duration of the call only.
void Server::report(std::unique_lock<std::mutex>&, const std::string& name, const OpcVariant& value)
{
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].name != name)
            continue;
        // Item handles are positions plus one: the item at index 2 has handle 3. Items without a
        // record are passed over.
        const auto record = records.find(int32_t(index + 1));
        if (notify && group != -1 && record != records.end()) {
            reporting = true;
            notify(group, record->second, &value, 0, 0, 0);
            reporting = false;
        }
    }
}

// Holds the mutex except while waiting. Queued changes go before the stream, and each pass handles
// one report, then looks at the state again.
void Server::run()
{
    std::unique_lock lock(mutex);
    auto next = std::chrono::steady_clock::now();
    while (!ending) {
        if (!changes.empty()) {
            Change change = std::move(changes.front());
            changes.pop_front();
            // The queued variant still carries the caller's pointer, so it is turned to the text
            // owned by this change. This has to follow the move, since moving a short string puts
            // its characters at another address.
            if (change.value.vt == OPC_VT_BSTR)
                change.value.value.text = reinterpret_cast<uint16_t*>(change.text.data());
            // The item is updated before the report, so a read made after the callback finds the
            // value that was reported.
            if (Item* item = find(change.item.c_str())) {
                item->value = change.value;
                item->text = change.text;
            }
            report(lock, change.item, change.value);
            wake.notify_all();
        } else if (stream_left > 0) {
            wake.wait_until(lock, next);
            // The wait may end early because of a new change, a reset or the end; going round
            // again deals with these before the next value is due.
            if (stream_left == 0 || std::chrono::steady_clock::now() < next)
                continue;
            // Adding to the planned time instead of the current one keeps delays from piling up: a
            // late value is followed sooner by the next, and the average pace holds.
            next += stream_period;
            OpcVariant value{.vt = OPC_VT_I4};
            value.value.i4 = ++stream_value;
            --stream_left;
            if (Item* item = find(stream_item.c_str()))
                item->value = value;
            report(lock, stream_item, value);
            wake.notify_all();
        } else {
            wake.wait(lock);
            // Time spent idle must not count as overdue, or a new stream would start with a burst
            // to catch up. Its first value is due at once.
            next = std::chrono::steady_clock::now();
        }
    }
}

// Copies the whole name or nothing. The terminator needs room too: "abcd" fits a size of 5, while
// a size of 4 returns 0 and leaves the buffer untouched.
int32_t copy_name(const std::string& text, char* buffer, int32_t size)
{
    if (!buffer || size < 1 || text.size() >= std::size_t(size))
        return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

// Fills an out value, its text allocated for the caller to free.
void give(OpcVariant* out, const OpcVariant& value, const std::u16string& text)
{
    *out = value;
    if (value.vt == OPC_VT_BSTR) {
        // The extra unit is the terminator, so an empty text also gets an allocation of its own.
        // Whatever out pointed to before is overwritten, not freed.
        auto* copy = static_cast<uint16_t*>(std::malloc((text.size() + 1) * sizeof(uint16_t)));
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(uint16_t));
        out->value.text = copy;
    }
}

// Copies up to the first zero unit. Other types and a null pointer give an empty text.
std::u16string text_of(const OpcVariant& value)
{
    std::u16string text;
    if (value.vt == OPC_VT_BSTR && value.value.text)
        for (const uint16_t* c = value.value.text; *c; ++c)
            text.push_back(char16_t(*c));
    return text;
}

// Counts the call before its arguments are checked, so refused calls count as well. The lock is
// handed to the caller, who must keep it in a named variable to hold the mutex until the function
// returns.
std::unique_lock<std::mutex> call(const char* name)
{
    std::unique_lock lock(server().mutex);
    ++server().calls[name];
    return lock;
}

// 1 is the one handle ConnectOPC() gives out, and it is good only while connected. Needs the mutex
// held.
bool is_server(int32_t handle)
{
    return handle == 1 && server().connected;
}

} // namespace

DOUBLE_EXPORT int32_t WTclientRevision(void)
{
    auto lock = call("WTclientRevision");
    return 0x10007;
}

DOUBLE_EXPORT void WTclientCoInit(void)
{
    auto lock = call("WTclientCoInit");
}

DOUBLE_EXPORT void WTclientCoUninit(void)
{
    auto lock = call("WTclientCoUninit");
}

DOUBLE_EXPORT int32_t NumberOfOPCServers(int32_t, const char*)
{
    auto lock = call("NumberOfOPCServers");
    return int32_t(server().servers.size());
}

// Indexes start at 0 here and in GetOPCItemName(), unlike item handles, which start at 1.
DOUBLE_EXPORT int32_t GetOPCServerName(int32_t index, char* buffer, int32_t size)
{
    auto lock = call("GetOPCServerName");
    if (index < 0 || std::size_t(index) >= server().servers.size())
        return 0;
    return copy_name(server().servers[std::size_t(index)], buffer, size);
}

// Succeeds only for a name added by opc_double_add_server(). Failure is -1, as with the other
// functions that return a handle, while the rest report failure as 0.
DOUBLE_EXPORT int32_t ConnectOPC(const char*, const char* name, int32_t)
{
    auto lock = call("ConnectOPC");
    for (const std::string& known : server().servers)
        if (name && known == name) {
            server().connected = true;
            return 1;
        }
    return -1;
}

// Overwrites the requested rate and dead band with its own values, so both pointers must be valid.
// There is a single group, and adding it again returns the same handle.
DOUBLE_EXPORT int32_t AddOPCGroup(int32_t handle, const char*, int32_t* rate, float* dead_band)
{
    auto lock = call("AddOPCGroup");
    if (!is_server(handle))
        return -1;
    *rate = 100;
    *dead_band = 0;
    server().group = 7;
    return server().group;
}

// Adds nothing: the handle is the position in items plus one, so asking twice for a name gives the
// same handle.
DOUBLE_EXPORT int32_t AddOPCItem(int32_t handle, int32_t group, const char* name)
{
    auto lock = call("AddOPCItem");
    if (!is_server(handle) || group != server().group)
        return -1;
    for (std::size_t index = 0; index < server().items.size(); ++index)
        if (server().items[index].name == name)
            return int32_t(index + 1);
    return -1;
}

DOUBLE_EXPORT int32_t SetItemUpdateHandle(int32_t handle, int32_t group, int32_t item, void* record)
{
    auto lock = call("SetItemUpdateHandle");
    if (!is_server(handle) || group != server().group || item < 1)
        return 0;
    // The record is kept as an opaque pointer and handed back to the callback. Setting it again
    // for the same handle replaces it.
    server().records[item] = record;
    return 1;
}

DOUBLE_EXPORT int32_t GetOPCItemType(int32_t handle, int32_t, const char* name, uint16_t* vt, uint32_t* rights)
{
    auto lock = call("GetOPCItemType");
    const Item* item = is_server(handle) ? server().find(name) : nullptr;
    if (!item)
        return 0;
    *vt = item->vt;
    *rights = 3;
    return 1;
}

// Says 2 even for an item with an empty description, although ReadPropertyValue() then returns 0
// for that property.
DOUBLE_EXPORT int32_t NumberOfItemProperties(int32_t handle, const char* name)
{
    auto lock = call("NumberOfItemProperties");
    return is_server(handle) && server().find(name) ? 2 : 0;
}

DOUBLE_EXPORT int32_t GetItemPropertyDescription(int32_t handle, int32_t index, int32_t* property, uint16_t* vt,
                                                 char* buffer, int32_t size)
{
    auto lock = call("GetItemPropertyDescription");
    if (!is_server(handle) || index < 0 || index > 1)
        return 0;
    *property = index == 0 ? OPC_PROPERTY_DATA_TYPE : OPC_PROPERTY_DESCRIPTION;
    *vt = index == 0 ? OPC_VT_I2 : OPC_VT_BSTR;
    return copy_name(index == 0 ? "Item Canonical DataType" : "Item Description", buffer, size);
}

DOUBLE_EXPORT int32_t ReadPropertyValue(int32_t handle, const char* name, int32_t property, OpcVariant* value)
{
    auto lock = call("ReadPropertyValue");
    const Item* item = is_server(handle) ? server().find(name) : nullptr;
    if (!item)
        return 0;
    // The type is itself delivered as a 16-bit integer: for an OPC_VT_I4 item the result has vt
    // OPC_VT_I2, and its i2 holds OPC_VT_I4.
    if (property == OPC_PROPERTY_DATA_TYPE) {
        OpcVariant type{.vt = OPC_VT_I2};
        type.value.i2 = int16_t(item->vt);
        give(value, type, {});
        return 1;
    }
    if (property == OPC_PROPERTY_DESCRIPTION && !item->description.empty()) {
        // Each byte becomes one 16-bit unit, which is right for ASCII descriptions only.
        std::u16string text(item->description.begin(), item->description.end());
        give(value, OpcVariant{.vt = OPC_VT_BSTR}, text);
        return 1;
    }
    return 0;
}

DOUBLE_EXPORT int32_t EnableOPCNotification(int32_t handle, OpcDataChangedFunction function)
{
    auto lock = call("EnableOPCNotification");
    if (!is_server(handle))
        return 0;
    // One function serves the whole server; a null pointer turns reports off.
    server().notify = function;
    return 1;
}

DOUBLE_EXPORT int32_t ReadOPCItemFromDevice(int32_t handle, int32_t, int32_t item, OpcVariant* value, int64_t* stamp,
                                            uint32_t* quality)
{
    auto lock = call("ReadOPCItemFromDevice");
    if (!is_server(handle) || server().fail_reads || item < 1 || std::size_t(item) > server().items.size())
        return 0;
    const Item& found = server().items[std::size_t(item - 1)];
    give(value, found.value, found.text);
    *stamp = 0;
    *quality = 0xc0;
    return 1;
}

// The new value is stored and logged but not reported to the callback. Refused writes leave no
// trace in the log, only in the call count.
DOUBLE_EXPORT int32_t WriteOPCItem(int32_t handle, int32_t, int32_t item, const OpcVariant* value, int32_t)
{
    auto lock = call("WriteOPCItem");
    if (!is_server(handle) || server().fail_writes || item < 1 || std::size_t(item) > server().items.size())
        return 0;
    Item& found = server().items[std::size_t(item - 1)];
    // Stays 0 for text and for types not listed below; a text is found in the log's text field
    // instead.
    double number = 0;
    switch (value->vt) {
    case OPC_VT_I2: number = value->value.i2; break;
    case OPC_VT_I4: number = value->value.i4; break;
    case OPC_VT_R4: number = value->value.r4; break;
    case OPC_VT_R8: number = value->value.r8; break;
    default: break;
    }
    server().writes.push_back({found.name, value->vt, number, text_of(*value)});
    found.value = *value;
    // The characters are copied because the caller keeps its buffer, and later reads take them
    // from here.
    found.text = text_of(*value);
    return 1;
}

DOUBLE_EXPORT int32_t NumberOfOPCItems(int32_t handle)
{
    auto lock = call("NumberOfOPCItems");
    return is_server(handle) ? int32_t(server().items.size()) : 0;
}

DOUBLE_EXPORT int32_t GetOPCItemName(int32_t handle, int32_t index, char* buffer, int32_t size)
{
    auto lock = call("GetOPCItemName");
    if (!is_server(handle) || index < 0 || std::size_t(index) >= server().items.size())
        return 0;
    return copy_name(server().items[std::size_t(index)].name, buffer, size);
}

// As reports run under the same mutex, no callback is running once this returns, and none follows
// until a group, a record and a callback are set again.
DOUBLE_EXPORT int32_t RemoveOPCGroup(int32_t handle, int32_t group)
{
    auto lock = call("RemoveOPCGroup");
    if (!is_server(handle) || group != server().group)
        return 0;
    server().group = -1;
    server().records.clear();
    server().notify = nullptr;
    return 1;
}

// Leaves the group and the callback in place, and report() does not look at the connection.
// RemoveOPCGroup() has to come first, since it refuses the handle afterwards.
DOUBLE_EXPORT int32_t DisconnectOPC(int32_t handle)
{
    auto lock = call("DisconnectOPC");
    if (!is_server(handle))
        return 0;
    server().connected = false;
    return 1;
}

// Steering

DOUBLE_EXPORT void opc_double_reset(void)
{
    const std::scoped_lock lock(server().mutex);
    Server& s = server();
    s.servers.clear();
    s.items.clear();
    s.calls.clear();
    s.writes.clear();
    s.changes.clear();
    s.stream_left = 0;
    s.fail_reads = s.fail_writes = false;
}

DOUBLE_EXPORT void opc_double_add_server(const char* name)
{
    const std::scoped_lock lock(server().mutex);
    server().servers.emplace_back(name);
}

DOUBLE_EXPORT void opc_double_add_item(const char* name, uint16_t vt, const char* description)
{
    const std::scoped_lock lock(server().mutex);
    Item item{.name = name, .vt = vt, .description = description};
    // A read before any value is set thus gives a zero of the item's own type. The order of adding
    // decides the handles: the first item gets 1.
    item.value.vt = vt;
    server().items.push_back(std::move(item));
}

DOUBLE_EXPORT void opc_double_fail(int32_t reads, int32_t writes)
{
    const std::scoped_lock lock(server().mutex);
    server().fail_reads = reads != 0;
    server().fail_writes = writes != 0;
}

/// Sets an item's value without reporting it, as a device read would find it.
DOUBLE_EXPORT void opc_double_set(const char* name, const OpcVariant* value)
{
    const std::scoped_lock lock(server().mutex);
    if (Item* item = server().find(name)) {
        item->value = *value;
        item->text = text_of(*value);
    }
}

/// Changes an item's value; the library's thread reports it.
DOUBLE_EXPORT void opc_double_change(const char* name, const OpcVariant* value)
{
    {
        const std::scoped_lock lock(server().mutex);
        // The item keeps its old value until the worker takes this entry, so a test that reads it
        // back calls opc_double_wait_idle() first. An unknown name is dropped there without a
        // report.
        server().changes.push_back({name, *value, text_of(*value)});
    }
    server().wake.notify_all();
}

/// Reports `count` changes of a LONG item, counting up from 1, at an even pace of `per_second`.
DOUBLE_EXPORT void opc_double_stream(const char* name, int32_t count, int32_t per_second)
{
    {
        const std::scoped_lock lock(server().mutex);
        // A stream still running is replaced, not queued behind.
        server().stream_item = name;
        server().stream_left = count;
        server().stream_value = 0;
        // A rate of 1000 gives 1,000,000 ns between values; the lower bound of 1 avoids a division
        // by zero.
        server().stream_period = std::chrono::nanoseconds(1'000'000'000 / std::max(per_second, 1));
    }
    server().wake.notify_all();
}

/// Waits until every queued change and the stream have been reported.
DOUBLE_EXPORT void opc_double_wait_idle(void)
{
    std::unique_lock lock(server().mutex);
    // An entry leaves the queue before it is reported, but the worker keeps the mutex until the
    // callback has returned, so an empty queue seen here means the reports are done.
    server().wake.wait(lock, [] { return server().changes.empty() && server().stream_left == 0; });
}

DOUBLE_EXPORT int32_t opc_double_calls(const char* name)
{
    const std::scoped_lock lock(server().mutex);
    // Looks up without inserting; a function not called since the last reset gives 0.
    const auto found = server().calls.find(name);
    return found == server().calls.end() ? 0 : found->second;
}

DOUBLE_EXPORT int32_t opc_double_write_count(void)
{
    const std::scoped_lock lock(server().mutex);
    return int32_t(server().writes.size());
}

/// The item name, type, number and UTF-8 text of a logged write; the text is written to `text` of `size` bytes.
DOUBLE_EXPORT int32_t opc_double_write(int32_t index, uint16_t* vt, double* number, uint16_t* text, int32_t size)
{
    const std::scoped_lock lock(server().mutex);
    if (index < 0 || std::size_t(index) >= server().writes.size())
        return 0;
    const Written& written = server().writes[std::size_t(index)];
    *vt = written.vt;
    *number = written.number;
    // size counts 16-bit units, one of them for the terminator: "hello" with a size of 4 comes out
    // as "hel". The buffer needs room for one unit even if size is 0, as the terminator is written
    // regardless.
    const std::size_t length = std::min(written.text.size(), std::size_t(std::max(size - 1, 0)));
    std::memcpy(text, written.text.data(), length * sizeof(uint16_t));
    text[length] = 0;
    return 1;
}
