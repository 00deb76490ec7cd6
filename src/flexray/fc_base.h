#pragma once

// What passes between the FlexRay driver and the card library "fcBase": the records that the library hands out and
// the entry points that the driver resolves by name. Every entry point answers 0 for success, else an error code.
// The records hold native pointers; the driver reads only the fields named here.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t fcError;
typedef struct fcCard* fcHandle;

/// One card of the enumeration list; a card id of 0 marks a node to pass over.
typedef struct fcFlexCardInfo {
    uint32_t card_id;
    uint8_t reserved_1[0x74];
    uint32_t card_number;
    uint8_t reserved_2[0x10];
    struct fcFlexCardInfo* next;
} fcFlexCardInfo;

enum { fcBufferReceive = 1, fcBufferTransmit = 2, fcBufferFifo = 3 };

/// The description of one message buffer of the controller, 80 bytes.
typedef struct fcMessageBuffer {
    uint32_t type;
    uint32_t reserved_1[2];
    /// Receive and transmit: bits 0-10 id, 11-17 length 1, 18-24 length 2, 25 ppi, 26 syfi, 27 safi, 28 txacke.
    /// FIFO: bits 0-10 id filter, 11-21 mask, 22-28 length, 29 rjct_is, 30 rjct_nf.
    uint32_t packed;
    uint32_t transmit_mode;
    uint32_t acknowledge; ///< bit 1: txackpl
    uint32_t reserved_2[14];
} fcMessageBuffer;

enum { fcPacketTimestamp = 1, fcPacketFrame = 2, fcPacketTxAcknowledge = 6 };

typedef struct fcPacket {
    uint32_t type;
    void* payload;
    struct fcPacket* next;
} fcPacket;

typedef struct fcTimestampPacket {
    uint32_t info;
    uint32_t time_us; ///< the card's counter
} fcTimestampPacket;

typedef struct fcFramePacket {
    /// bits 0-10 slot id, 11 startup, 12 sync, 13 null-frame indicator (0: a null frame), 14 payload preamble,
    /// 16-22 payload length in 16-bit words, 23-28 cycle
    uint32_t header;
    uint32_t header_2;
    uint8_t* data;
    uint8_t channel; ///< 1 A, 2 B, 3 both
    uint8_t reserved[3];
    uint8_t status; ///< bit 0 valid, 1 syntax error, 2 content error, 3 slot boundary violation
} fcFramePacket;

typedef struct fcTxAcknowledgePacket {
    uint32_t reserved[2];
    uint8_t cycle;
    uint8_t reserved_2[3];
    uint32_t header; ///< the bits 0-14 of the acknowledged frame's header
} fcTxAcknowledgePacket;

enum { fcMemoryEnumeration = 1, fcMemoryPackets = 2 };

typedef fcError (*fcGetErrorTextFunction)(fcError code, const char** text);
typedef fcError (*fcFreeMemoryFunction)(uint32_t type, void* memory);
typedef fcError (*fcbGetEnumFlexCardsFunction)(fcFlexCardInfo** list);
typedef fcError (*fcbOpenFunction)(fcHandle* card, uint32_t card_id);
typedef fcError (*fcbCloseFunction)(fcHandle card);
typedef fcError (*fcbMonitoringStartFunction)(fcHandle card, uint32_t mode, uint32_t restart, uint32_t cycle_start,
                                              uint32_t coldstart, uint32_t wakeup);
typedef fcError (*fcbMonitoringStopFunction)(fcHandle card);
typedef fcError (*fcbGetCcMessageBufferFunction)(fcHandle card, uint32_t number, fcMessageBuffer* buffer);
typedef fcError (*fcbChiCcConfigurationFunction)(fcHandle card, const char* text);
/// The card makes the descriptor readable, by writing to it, while data waits.
typedef fcError (*fcbSetEventHandleFunction)(fcHandle card, int event, uint32_t kind);
typedef fcError (*fcbReceiveFunction)(fcHandle card, fcPacket** list);
typedef fcError (*fcbTransmitFunction)(fcHandle card, uint32_t buffer, const void* data, uint32_t words);

#ifdef __cplusplus
}
#endif
