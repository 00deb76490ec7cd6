#pragma once

#include "flexray/parameter_list.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

class ZelSignalIf;

inline constexpr uint32_t FRMSG_FLAG_FILTER = 0x0001;
inline constexpr uint32_t FRMSG_FLAG_TXACK = 0x0002;
inline constexpr uint32_t FRMSG_FLAG_STARTUP = 0x0010;
inline constexpr uint32_t FRMSG_FLAG_SYNC = 0x0020;
inline constexpr uint32_t FRMSG_FLAG_NULL_FRAME = 0x0040;
inline constexpr uint32_t FRMSG_FLAG_PAYLOAD_PREAMBLE = 0x0080;
inline constexpr uint32_t FRMSG_FLAG_VALID_FRAME = 0x0100;
inline constexpr uint32_t FRMSG_FLAG_SYNTAX_ERROR = 0x0200;
inline constexpr uint32_t FRMSG_FLAG_CONTENT_ERROR = 0x0400;
inline constexpr uint32_t FRMSG_FLAG_SLOT_BOUNDARY_VIOLATION = 0x0800;
inline constexpr uint32_t FRMSG_FLAG_TIMESTAMP = 0x1000;

inline constexpr uint32_t FR_SLOT_COUNT = 2048;
inline constexpr uint32_t FR_CYCLE_COUNT = 64;
inline constexpr std::size_t FR_MAX_PAYLOAD = 254;

/// One FlexRay frame, or the acknowledge of one that this card sent.
struct FrFrame {
    uint32_t id = 0; ///< slot, below `FR_SLOT_COUNT`
    uint32_t time_sec = 0;
    uint32_t time_usec = 0;
    uint8_t channel = 0; ///< 1 A, 2 B, 3 both; 0 for an acknowledge
    uint8_t length = 0;  ///< bytes of payload; those behind it are 0
    uint8_t cycle = 0;
    uint32_t flags = 0;       ///< FRMSG_FLAG_*
    uint32_t header_word = 0; ///< the low 11 bits of the card's second header word
    std::array<uint8_t, FR_MAX_PAYLOAD> data{};

    std::span<const uint8_t> payload() const { return std::span(data).first(length); }
    uint32_t time_ms() const { return time_sec * 1000 + time_usec / 1000; }
};

/// The card that a FlexRay interface talks through. Nothing here is locked: the interface uses a driver on the GUI
/// thread while its real-time thread is stopped, and on that thread while it runs.
class FlexRayDriver {
public:
    enum Status : int {
        done = 0,
        library_error = 1, ///< already logged
        no_library = 2,
        not_open = 3,
        no_frame = 4, ///< `receive` only
    };

    /// The owner's log receives the messages; it may be null.
    explicit FlexRayDriver(const ZelSignalIf* owner);
    virtual ~FlexRayDriver() = default;
    FlexRayDriver(const FlexRayDriver&) = delete;
    FlexRayDriver& operator=(const FlexRayDriver&) = delete;

    virtual int enumerate_cards(QStringList& names) = 0;
    virtual int is_available() const = 0;
    /// A name that matches no card opens the first one.
    virtual int open(const QString& card_name) = 0;
    virtual int close() = 0;
    virtual int configure(const QString& text) = 0;
    /// The card makes the handle readable while data waits.
    virtual int set_event(int handle) = 0;
    virtual int start(bool coldstart, bool wakeup, bool monitoring) = 0;
    virtual int stop() = 0;
    virtual int transmit(const FrFrame& frame) = 0;
    /// Fills the frame, also the bytes behind its payload. Allocates nothing.
    virtual int receive(FrFrame& frame) = 0;

    FrParameterList& cluster_parameters() { return cluster_parameters_; }
    FrParameterList& controller_parameters() { return controller_parameters_; }
    const FrParameterList& cluster_parameters() const { return cluster_parameters_; }
    const FrParameterList& controller_parameters() const { return controller_parameters_; }

protected:
    const ZelSignalIf* owner() const { return owner_; }

private:
    const ZelSignalIf* owner_;
    FrParameterList cluster_parameters_ = default_cluster_parameters();
    FrParameterList controller_parameters_ = default_controller_parameters();
};
