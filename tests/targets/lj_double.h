#pragma once

#include "targets/lj_driver_api.h"

#include <QLibrary>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_support {

/// Steers the stand-in of the U3 driver, the same copy that the interface loads.
class LjDouble {
public:
    LjDouble()
    {
        EXPECT_TRUE(library_.load()) << library_.errorString().toStdString();
        resolve("lj_double_reset", reset);
        resolve("lj_double_set_volts", set_volts);
        resolve("lj_double_fail_request", fail_request);
        resolve("lj_double_fail_open", fail_open);
        resolve("lj_double_fail_go", fail_go);
        resolve("lj_double_set_memory", set_memory);
        resolve("lj_double_log_count", log_count_);
        resolve("lj_double_log_entry", log_entry_);
        // A failed assertion in resolve() leaves only that function, so the constructor goes on
        // and the pointer may be null.
        if (reset)
            reset();
    }

    /// The calls so far, such as "ePut 1 2006 0 49151 0".
    QStringList calls() const
    {
        QStringList calls;
        char line[160];
        // An entry that the library does not deliver is skipped, so the buffer is read only after
        // a successful call.
        for (int i = 0; i < log_count_(); ++i)
            if (log_entry_(i, line, sizeof line))
                calls.append(line);
        return calls;
    }

    void (*reset)() = nullptr;
    void (*set_volts)(int32_t channel, double volts) = nullptr;
    void (*fail_request)(int32_t io_type, int32_t channel, int32_t code, int32_t refuse) = nullptr;
    void (*fail_open)(int32_t code) = nullptr;
    void (*fail_go)(int32_t code) = nullptr;
    void (*set_memory)(int32_t address, uint8_t value) = nullptr;

private:
    // A void function because ASSERT_TRUE returns from its caller without a value, which a
    // constructor does not permit.
    template <class Function>
    void resolve(const char* name, Function& target)
    {
        target = reinterpret_cast<Function>(library_.resolve(name));
        ASSERT_TRUE(target) << name;
    }

    QLibrary library_{"labjackud"};
    int32_t (*log_count_)() = nullptr;
    int32_t (*log_entry_)(int32_t, char*, int32_t) = nullptr;
};

} // namespace test_support
