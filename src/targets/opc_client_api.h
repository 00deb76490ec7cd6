#pragma once

// The entry points of the OPC client library, which is loaded at run time and never linked.
//
// Texts in and out are UTF-8 and zero-terminated; a buffer's size counts its terminator. Handles are 32-bit and -1
// means none. A result that says whether a call worked is non-zero on success.
//
// Who frees the text of a value: the text of an `OpcVariant` that the library fills for the caller (an out argument)
// is allocated with malloc() and belongs to the caller, who releases it with free(); the text of a value handed into a
// call (`WriteOPCItem`, the change notification) stays its giver's and is valid only while the call runs.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Value type codes; the high bits flag vectors, arrays and references.
enum {
    OPC_VT_EMPTY = 0,
    OPC_VT_I2 = 2,
    OPC_VT_I4 = 3,
    OPC_VT_R4 = 4,
    OPC_VT_R8 = 5,
    OPC_VT_CY = 6,
    OPC_VT_DATE = 7,
    OPC_VT_BSTR = 8,
    OPC_VT_DISPATCH = 9,
    OPC_VT_ERROR = 10,
    OPC_VT_BOOL = 11,
    OPC_VT_UNKNOWN = 13,
    OPC_VT_I1 = 16,
    OPC_VT_UI1 = 17,
    OPC_VT_UI2 = 18,
    OPC_VT_UI4 = 19,
    OPC_VT_I8 = 20,
    OPC_VT_UI8 = 21,
    OPC_VT_INT = 22,
    OPC_VT_UINT = 23,
    OPC_VT_VECTOR = 0x1000,
    OPC_VT_ARRAY = 0x2000,
    OPC_VT_BYREF = 0x4000,
};

/// Item properties that the client asks for.
enum { OPC_PROPERTY_DATA_TYPE = 1, OPC_PROPERTY_DESCRIPTION = 101 };

typedef struct OpcVariant {
    uint16_t vt;
    uint16_t reserved[3];
    union {
        int8_t i1;
        uint8_t ui1;
        int16_t i2;
        uint16_t ui2;
        int32_t i4;
        uint32_t ui4;
        int64_t i8;
        uint64_t ui8;
        float r4;
        double r8;
        int16_t boolean; /* -1 true, 0 false */
        uint16_t* text;  /* UTF-16, zero-terminated, for OPC_VT_BSTR */
    } value;
} OpcVariant;

/// `item` is the address given to `SetItemUpdateHandle`; the three words carry nothing the client uses.
typedef void (*OpcDataChangedFunction)(int32_t group, void* item, const OpcVariant* value, uint32_t word_1,
                                       uint32_t word_2, uint32_t word_3);

int32_t WTclientRevision(void);
void WTclientCoInit(void);
void WTclientCoUninit(void);
int32_t NumberOfOPCServers(int32_t scope, const char* host);
int32_t GetOPCServerName(int32_t index, char* buffer, int32_t size);
int32_t ConnectOPC(const char* host, const char* server, int32_t at_measurement);
int32_t AddOPCGroup(int32_t server, const char* name, int32_t* update_rate, float* dead_band);
int32_t AddOPCItem(int32_t server, int32_t group, const char* item_name);
int32_t SetItemUpdateHandle(int32_t server, int32_t group, int32_t item, void* record);
int32_t GetOPCItemType(int32_t server, int32_t group, const char* item_name, uint16_t* vt, uint32_t* access_rights);
int32_t NumberOfItemProperties(int32_t server, const char* item_name);
int32_t GetItemPropertyDescription(int32_t server, int32_t index, int32_t* property, uint16_t* vt, char* buffer,
                                   int32_t size);
int32_t ReadPropertyValue(int32_t server, const char* item_name, int32_t property, OpcVariant* value);
int32_t EnableOPCNotification(int32_t server, OpcDataChangedFunction function);
int32_t ReadOPCItemFromDevice(int32_t server, int32_t group, int32_t item, OpcVariant* value, int64_t* time_stamp,
                              uint32_t* quality);
int32_t WriteOPCItem(int32_t server, int32_t group, int32_t item, const OpcVariant* value, int32_t flags);
int32_t NumberOfOPCItems(int32_t server);
int32_t GetOPCItemName(int32_t server, int32_t index, char* buffer, int32_t size);
int32_t RemoveOPCGroup(int32_t server, int32_t group);
int32_t DisconnectOPC(int32_t server);

#ifdef __cplusplus
}
#endif
