/*
 * Loads the OPC client library by name, resolves its control functions and lets a test feed item
 * changes, provoke failures and read back calls and writes. The interface under test loads the
 * same copy, so what is set here takes effect there.
 */
#pragma once

#include "targets/opc_client_api.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <string>

namespace test_support {

/// Steers the stand-in of the OPC client library, the same copy that the interface loads.
class OpcDouble {
public:
    OpcDouble()
    {
        // The initializers of the members have run by now, so the nullptr defaults cannot
        // overwrite what resolve stores.
        EXPECT_TRUE(library_.load()) << library_.errorString().toStdString();
        resolve("opc_double_reset", reset_);
        resolve("opc_double_add_server", add_server);
        resolve("opc_double_add_item", add_item);
        resolve("opc_double_fail", fail);
        resolve("opc_double_set", set_);
        resolve("opc_double_change", change_);
        resolve("opc_double_stream", stream);
        resolve("opc_double_wait_idle", wait_idle);
        resolve("opc_double_calls", calls_);
        resolve("opc_double_write_count", write_count);
        resolve("opc_double_write", write_);
        // A QLibrary leaves its library loaded when it is destroyed, so state could pass from one
        // test to the next without this call.
        reset_();
    }

    void change_long(const char* item, int32_t number)
    {
        OpcVariant value{.vt = OPC_VT_I4};
        value.value.i4 = number;
        change_(item, &value);
    }
    void change_text(const char* item, const QString& text)
    {
        // The variant merely points into this local string, so the pointer is good until the
        // function returns.
        std::u16string utf16 = text.toStdU16String();
        OpcVariant value{.vt = OPC_VT_BSTR};
        value.value.text = reinterpret_cast<uint16_t*>(utf16.data());
        change_(item, &value);
    }
    void change(const char* item, const OpcVariant& value) { change_(item, &value); }
    int calls(const char* name) { return calls_(name); }

    struct Write {
        uint16_t vt = 0;
        double number = 0;
        QString text;
    };
    Write write(int index)
    {
        Write written;
        // The extra terminator of the string ends the text even if all 200 units are filled.
        std::u16string text(200, u'\0');
        EXPECT_TRUE(write_(index, &written.vt, &written.number, reinterpret_cast<uint16_t*>(text.data()), 200));
        written.text = QString::fromUtf16(text.c_str());
        return written;
    }

    void (*add_server)(const char*) = nullptr;
    void (*add_item)(const char*, uint16_t, const char*) = nullptr;
    void (*fail)(int32_t reads, int32_t writes) = nullptr;
    void (*stream)(const char*, int32_t count, int32_t per_second) = nullptr;
    void (*wait_idle)() = nullptr;
    int32_t (*write_count)() = nullptr;

private:
    // The function type comes from the target pointer and is not checked against the library, so
    // both have to be changed together.
    template <class Function>
    void resolve(const char* name, Function& target)
    {
        target = reinterpret_cast<Function>(library_.resolve(name));
        ASSERT_TRUE(target) << name;
    }

    QLibrary library_{"WTclient"};
    void (*reset_)() = nullptr;
    void (*set_)(const char*, const OpcVariant*) = nullptr;
    void (*change_)(const char*, const OpcVariant*) = nullptr;
    int32_t (*calls_)(const char*) = nullptr;
    int32_t (*write_)(int32_t, uint16_t*, double*, uint16_t*, int32_t) = nullptr;
};

} // namespace test_support
