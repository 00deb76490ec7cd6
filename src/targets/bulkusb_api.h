#pragma once

// The entry points of the USB bulk device library "bulkusb", resolved by name at run time. All use the C calling
// convention and answer a 32-bit result.

#include <cstdint>

extern "C" {

/// Calls the device object back with a code; the library may call it from a thread of its own.
typedef int32_t (*bulkusb_callback_t)(int32_t code, void* context);

typedef int32_t (*bulkusbInitialize_t)(void);
typedef int32_t (*bulkusbDeinitialize_t)(void);
/// Refreshes the channel list.
typedef int32_t (*bulkusbEnumerate_t)(void);
typedef int32_t (*bulkusbGetChannelCount_t)(void);
/// 0 and a zero-terminated name in the buffer.
typedef int32_t (*bulkusbGetChannelName_t)(int32_t index, char* buffer, int32_t size);
/// A channel handle of 0 or more, or a negative code.
typedef int32_t (*bulkusbOpen_t)(int32_t index, int32_t parameter);
typedef int32_t (*bulkusbClose_t)(int32_t channel);
/// From then on the library adds to the event descriptor's count whenever data can be read; 0 on success.
typedef int32_t (*bulkusbSetNotificationEvent_t)(int32_t channel, int32_t event_descriptor);
/// 0 with one packet in the buffer, -11 when none waits, -9 when the device is gone.
typedef int32_t (*bulkusbRead_t)(int32_t channel, uint8_t* buffer, int32_t size, int32_t* received);
typedef int32_t (*bulkusbWrite_t)(int32_t channel, const uint8_t* data, int32_t length);
typedef int32_t (*bulkusbSetCallback_t)(int32_t channel, bulkusb_callback_t callback, int32_t event_mask,
                                        void* context);
}

/// The library's results that mean something of their own.
namespace bulkusb_result {
constexpr int32_t no_more_data = -11;
constexpr int32_t device_removed = -9;
constexpr int32_t lowest_failure = -10;
} // namespace bulkusb_result
