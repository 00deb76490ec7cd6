#pragma once

#include "flexray/fc_base.h"
#include "flexray/flexray_driver.h"

#include <QCoreApplication>

#include <memory>

class QLibrary;

/// The driver of a FlexCard, through the card library "fcBase", which it loads when it is made.
class FlexCardDriver final : public FlexRayDriver {
    Q_DECLARE_TR_FUNCTIONS(FlexCardDriver)

public:
    explicit FlexCardDriver(const ZelSignalIf* owner);
    ~FlexCardDriver() override;

    /// The library that drivers made from now on load: "fcBase" at first, which the system finds as libfcBase.so.
    static void set_library_name(const QString& name);
    static QString library_name();

    int enumerate_cards(QStringList& names) override;
    int is_available() const override { return library_ ? done : no_library; }
    int open(const QString& card_name) override;
    int close() override;
    int configure(const QString& text) override;
    int set_event(int handle) override;
    int start(bool coldstart, bool wakeup, bool monitoring) override;
    int stop() override;
    int transmit(const FrFrame& frame) override;
    int receive(FrFrame& frame) override;

private:
    struct EntryPoints;

    void load_library();
    int check_open() const;
    /// Keeps the library's answer, and reports it when it is an error.
    int checked(fcError status);
    /// The id of the card of that name, else of the first card; 0 when there is none.
    uint32_t find_card_id(const QString& card_name);
    void list_message_buffers();
    void clear_time();
    void free_packets();
    void take_timestamp(fcTimestampPacket& packet);
    void take_frame(const fcFramePacket& packet, FrFrame& frame);
    void take_acknowledge(const fcTxAcknowledgePacket& packet, FrFrame& frame) const;
    void report_error() const;
    void log_error(const QString& text) const;
    void log_info(const QString& text) const;

    std::unique_ptr<QLibrary> library_; ///< null when it could not be loaded whole
    std::unique_ptr<EntryPoints> entry_;
    fcHandle card_ = nullptr;
    uint32_t last_status_ = 0;
    fcPacket* packets_ = nullptr;
    fcPacket* cursor_ = nullptr;
    uint32_t time_base_us_ = 0;
    uint32_t time_sec_ = 0;
    uint32_t time_usec_ = 0;
    uint32_t info_word_ = 0;
    bool timestamp_pending_ = false;
    std::array<int32_t, FR_SLOT_COUNT> tx_buffer_;
};
