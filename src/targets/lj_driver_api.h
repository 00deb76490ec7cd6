#pragma once

// The entry points of the U3 module's driver library, which is loaded at run time and never linked.
//
// Handles and error codes are 32-bit, 0 being success; x1 carries a pointer for some requests and so has the size of
// one. The results of `GoOne` stay readable until the next `GoOne`; `GetNextResult` answers `LJ_FIRST_NO_RESULT` or
// more after the last one.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LJ_dtU3 = 3,
    LJ_ctUSB = 1,
    LJ_LIST_MAX = 128,
    LJ_FIRST_NO_RESULT = 1000,

    LJ_ioGET_AIN = 10,
    LJ_ioADD_STREAM_CHANNEL = 200,
    LJ_ioCLEAR_STREAM_CHANNELS = 201,
    LJ_ioI2C_COMMUNICATION = 504,
    LJ_ioPUT_CONFIG = 1000,
    LJ_ioPUT_TIMER_MODE = 2004,
    LJ_ioPUT_TIMER_VALUE = 2006,
    LJ_ioPUT_ANALOG_ENABLE_PORT = 2015,
    LJ_ioPIN_CONFIGURATION_RESET = 2017,

    LJ_chNUMBER_TIMERS_ENABLED = 1000,
    LJ_chTIMER_CLOCK_BASE = 1001,
    LJ_chTIMER_CLOCK_DIVISOR = 1002,
    LJ_chTIMER_COUNTER_PIN_OFFSET = 1003,
    LJ_chI2C_ADDRESS_BYTE = 5108,
    LJ_chI2C_SCL_PIN_NUM = 5109,
    LJ_chI2C_SDA_PIN_NUM = 5110,
    LJ_chI2C_OPTIONS = 5111,
    LJ_chI2C_SPEED_ADJUST = 5112,
    LJ_chI2C_READ = 5113,
    LJ_chI2C_WRITE = 5114,
};

int32_t ListAll(int32_t device_type, int32_t connection_type, int32_t* count, int32_t* serial_numbers,
                int32_t* local_ids, double* addresses);
int32_t OpenLabJack(int32_t device_type, int32_t connection_type, const char* address, int32_t first_found,
                    int32_t* handle);
int32_t ePut(int32_t handle, int32_t io_type, int32_t channel, double value, intptr_t x1);
int32_t AddRequest(int32_t handle, int32_t io_type, int32_t channel, double value, intptr_t x1, double user_data);
int32_t GoOne(int32_t handle);
/// `x1` and `user_data` may be null.
int32_t GetFirstResult(int32_t handle, int32_t* io_type, int32_t* channel, double* value, intptr_t* x1,
                       double* user_data);
int32_t GetNextResult(int32_t handle, int32_t* io_type, int32_t* channel, double* value, intptr_t* x1,
                      double* user_data);
double GetDriverVersion(void);

#ifdef __cplusplus
}
#endif
