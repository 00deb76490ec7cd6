#include "flexray/flexcard_driver.h"

#include "flexray/flexray_log.h"
#include "interfaces/signal_if.h"

#include <QLibrary>

#include <algorithm>

namespace {

QString& configured_library_name()
{
    static QString name = "fcBase";
    return name;
}

struct EntryPointName {
    const char* name;
    bool required;
};

constexpr EntryPointName entry_point_names[] = {
    {"fcGetErrorType", true},
    {"fcGetErrorCode", true},
    {"fcGetErrorText", true},
    {"fcFreeMemory", true},
    {"fcbGetEnumFlexCards", true},
    {"fcbOpen", true},
    {"fcbClose", true},
    {"fcbMonitoringStart", true},
    {"fcbMonitoringStop", true},
    {"fcbGetCcState", false},
    {"fcbSetCcRegister", false},
    {"fcbGetCcRegister", false},
    {"fcbConfigureMessageBuffer", false},
    {"fcbReconfigureMessageBuffer", false},
    {"fcbGetCcMessageBuffer", true},
    {"fcbResetCcMessageBuffer", false},
    {"fcbCanDbCcConfiguration", false},
    {"fcbChiCcConfiguration", true},
    {"fcbTrigger", false},
    {"fcbFilter", false},
    {"fcbSetEventHandle", true},
    {"fcbSetTimer", false},
    {"fcbNotificationPacket", false},
    {"fcbReceive", true},
    {"fcbTransmit", true},
    {"fcbTransmitSymbol", false},
};

constexpr uint32_t microseconds_per_second = 1'000'000;
constexpr uint32_t slot_mask = 0x7ff;
constexpr int monitoring_mode = 2;
/// No controller has more message buffers than the cycle has slots: a library that never says there are no more
/// is not followed further.
constexpr uint32_t most_message_buffers = FR_SLOT_COUNT;

uint32_t bits(uint32_t word, int first, int count)
{
    return (word >> first) & ((1u << count) - 1);
}

/// The flags that a frame and its acknowledge share, from the header's indicator bits.
uint32_t header_flags(uint32_t header)
{
    uint32_t flags = 0;
    if (header & (1u << 11))
        flags |= FRMSG_FLAG_STARTUP;
    if (header & (1u << 12))
        flags |= FRMSG_FLAG_SYNC;
    if ((header & (1u << 13)) == 0)
        flags |= FRMSG_FLAG_NULL_FRAME;
    if (header & (1u << 14))
        flags |= FRMSG_FLAG_PAYLOAD_PREAMBLE;
    return flags;
}

template <class Function>
Function resolved(QFunctionPointer pointer)
{
    return reinterpret_cast<Function>(pointer);
}

} // namespace

struct FlexCardDriver::EntryPoints {
    fcGetErrorTextFunction get_error_text = nullptr;
    fcFreeMemoryFunction free_memory = nullptr;
    fcbGetEnumFlexCardsFunction get_enum_flex_cards = nullptr;
    fcbOpenFunction open = nullptr;
    fcbCloseFunction close = nullptr;
    fcbMonitoringStartFunction monitoring_start = nullptr;
    fcbMonitoringStopFunction monitoring_stop = nullptr;
    fcbGetCcMessageBufferFunction get_cc_message_buffer = nullptr;
    fcbChiCcConfigurationFunction chi_cc_configuration = nullptr;
    fcbSetEventHandleFunction set_event_handle = nullptr;
    fcbReceiveFunction receive = nullptr;
    fcbTransmitFunction transmit = nullptr;
};

FlexRayDriver::FlexRayDriver(const ZelSignalIf* owner) : owner_(owner) {}

FlexCardDriver::FlexCardDriver(const ZelSignalIf* owner) : FlexRayDriver(owner)
{
    tx_buffer_.fill(-1);
    load_library();
}

FlexCardDriver::~FlexCardDriver()
{
    free_packets();
    close();
    if (library_)
        library_->unload();
}

void FlexCardDriver::set_library_name(const QString& name)
{
    configured_library_name() = name;
}

QString FlexCardDriver::library_name()
{
    return configured_library_name();
}

void FlexCardDriver::load_library()
{
    auto library = std::make_unique<QLibrary>(configured_library_name());
    if (!library->load()) {
        qCDebug(flexray_log, "FlexRay: Unable to load DLL 'fcBase.dll' (%s)", qUtf8Printable(library->errorString()));
        log_error(tr("Unable to load DLL 'fcBase.dll'\n"));
        return;
    }

    std::array<QFunctionPointer, std::size(entry_point_names)> pointers{};
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        pointers[i] = library->resolve(entry_point_names[i].name);
        if (!pointers[i] && entry_point_names[i].required) {
            log_error(tr("Unable to resolve required function pointers\n"));
            library->unload();
            return;
        }
    }

    const auto pointer = [&pointers](std::string_view name) {
        const auto* entry = std::ranges::find(entry_point_names, name, &EntryPointName::name);
        return pointers[std::size_t(entry - std::begin(entry_point_names))];
    };
    entry_ = std::make_unique<EntryPoints>(EntryPoints{
        .get_error_text = resolved<fcGetErrorTextFunction>(pointer("fcGetErrorText")),
        .free_memory = resolved<fcFreeMemoryFunction>(pointer("fcFreeMemory")),
        .get_enum_flex_cards = resolved<fcbGetEnumFlexCardsFunction>(pointer("fcbGetEnumFlexCards")),
        .open = resolved<fcbOpenFunction>(pointer("fcbOpen")),
        .close = resolved<fcbCloseFunction>(pointer("fcbClose")),
        .monitoring_start = resolved<fcbMonitoringStartFunction>(pointer("fcbMonitoringStart")),
        .monitoring_stop = resolved<fcbMonitoringStopFunction>(pointer("fcbMonitoringStop")),
        .get_cc_message_buffer = resolved<fcbGetCcMessageBufferFunction>(pointer("fcbGetCcMessageBuffer")),
        .chi_cc_configuration = resolved<fcbChiCcConfigurationFunction>(pointer("fcbChiCcConfiguration")),
        .set_event_handle = resolved<fcbSetEventHandleFunction>(pointer("fcbSetEventHandle")),
        .receive = resolved<fcbReceiveFunction>(pointer("fcbReceive")),
        .transmit = resolved<fcbTransmitFunction>(pointer("fcbTransmit")),
    });
    library_ = std::move(library);
}

int FlexCardDriver::check_open() const
{
    if (!library_)
        return no_library;
    return card_ ? done : not_open;
}

int FlexCardDriver::checked(fcError status)
{
    last_status_ = status;
    if (status == 0)
        return done;
    report_error();
    return library_error;
}

int FlexCardDriver::enumerate_cards(QStringList& names)
{
    if (!library_)
        return no_library;
    fcFlexCardInfo* list = nullptr;
    last_status_ = entry_->get_enum_flex_cards(&list);
    if (last_status_ == 0) {
        for (const fcFlexCardInfo* node = list; node; node = node->next) {
            if (node->card_id != 0)
                names.append(QString("FlexCard #%1").arg(node->card_number));
        }
    }
    if (list)
        entry_->free_memory(fcMemoryEnumeration, list);
    return last_status_ == 0 ? done : library_error;
}

uint32_t FlexCardDriver::find_card_id(const QString& card_name)
{
    fcFlexCardInfo* list = nullptr;
    uint32_t card_id = 0;
    if (entry_->get_enum_flex_cards(&list) == 0) {
        for (const fcFlexCardInfo* node = list; node; node = node->next) {
            if (node->card_id == 0)
                continue;
            if (card_id == 0)
                card_id = node->card_id;
            if (QString("FlexCard #%1").arg(node->card_number) == card_name) {
                card_id = node->card_id;
                break;
            }
        }
    }
    if (list)
        entry_->free_memory(fcMemoryEnumeration, list);
    return card_id;
}

int FlexCardDriver::open(const QString& card_name)
{
    if (!library_)
        return no_library;
    const uint32_t card_id = find_card_id(card_name);
    const int status = checked(entry_->open(&card_, card_id));
    if (status != done)
        card_ = nullptr;
    return status;
}

int FlexCardDriver::close()
{
    if (const int status = check_open(); status != done)
        return status;
    free_packets();
    entry_->close(card_);
    card_ = nullptr;
    tx_buffer_.fill(-1);
    return done;
}

void FlexCardDriver::clear_time()
{
    time_base_us_ = 0;
    time_sec_ = 0;
    time_usec_ = 0;
    info_word_ = 0;
    timestamp_pending_ = false;
}

int FlexCardDriver::configure(const QString& text)
{
    clear_time();
    if (const int status = check_open(); status != done)
        return status;
    const int status = checked(entry_->chi_cc_configuration(card_, text.toLatin1().constData()));
    if (status == done)
        list_message_buffers();
    return status;
}

void FlexCardDriver::list_message_buffers()
{
    tx_buffer_.fill(-1);
    fcMessageBuffer buffer{};
    for (uint32_t number = 1;
         number <= most_message_buffers && entry_->get_cc_message_buffer(card_, number, &buffer) == 0; ++number) {
        const uint32_t packed = buffer.packed;
        const uint32_t id = bits(packed, 0, 11);
        switch (buffer.type) {
        case fcBufferTransmit:
            tx_buffer_[id] = int32_t(number);
            log_info(QString::asprintf("Message buffer %2d (TX): id=%d, length=%d/%d, txmode=%d, ppi=%d, syfi=%d, "
                                       "safi=%d, txacke=%d, txackpl=%d",
                                       number, id, bits(packed, 11, 7), bits(packed, 18, 7), buffer.transmit_mode,
                                       bits(packed, 25, 1), bits(packed, 26, 1), bits(packed, 27, 1),
                                       bits(packed, 28, 1), bits(buffer.acknowledge, 1, 1)));
            break;
        case fcBufferReceive:
            log_info(
                QString("Message buffer %1 (RX): id=%2, length=%3").arg(number, 2).arg(id).arg(bits(packed, 18, 7)));
            break;
        case fcBufferFifo:
            log_info(QString("Message buffer %1 (FIFO): idfil=%2, mask=%3, length=%4, rjct_is=%5, rjct_nf=%6")
                         .arg(number, 2)
                         .arg(id)
                         .arg(bits(packed, 11, 11), 3, 16)
                         .arg(bits(packed, 22, 7))
                         .arg(bits(packed, 29, 1))
                         .arg(bits(packed, 30, 1)));
            break;
        default: break;
        }
    }
}

int FlexCardDriver::set_event(int handle)
{
    if (const int status = check_open(); status != done)
        return status;
    return checked(entry_->set_event_handle(card_, handle, 1));
}

int FlexCardDriver::start(bool coldstart, bool wakeup, bool monitoring)
{
    clear_time();
    if (const int status = check_open(); status != done)
        return status;
    qCDebug(flexray_log, "p_fcbMonitoringStart (cyclestart=%d, coldstart=%d, monitoring=%d)", 0, int(coldstart),
            int(monitoring));
    uint32_t mode = 0;
    if (monitoring) {
        mode = monitoring_mode;
        coldstart = false;
        wakeup = false;
    }
    return checked(entry_->monitoring_start(card_, mode, 1, 0, coldstart, wakeup));
}

int FlexCardDriver::stop()
{
    if (const int status = check_open(); status != done)
        return status;
    return checked(entry_->monitoring_stop(card_));
}

int FlexCardDriver::transmit(const FrFrame& frame)
{
    if (const int status = check_open(); status != done)
        return status;
    if (frame.id >= FR_SLOT_COUNT) {
        log_error(tr("Id %1 out of range").arg(frame.id));
        return library_error;
    }
    if (tx_buffer_[frame.id] < 0) {
        log_error(tr("No TX buffer for Id %1.").arg(frame.id));
        return library_error;
    }
    if (frame.length > FR_MAX_PAYLOAD) {
        log_error(tr("TX packet too long (payload=%1)").arg(frame.length));
        return library_error;
    }
    // The card sends whole 16-bit words; an odd length gets a zero byte behind it.
    std::array<uint8_t, FR_MAX_PAYLOAD> words{};
    const std::size_t length = frame.length;
    std::copy_n(frame.data.begin(), length, words.begin());
    return checked(entry_->transmit(card_, uint32_t(tx_buffer_[frame.id]), words.data(), uint32_t((length + 1) / 2)));
}

void FlexCardDriver::free_packets()
{
    if (packets_ && entry_)
        last_status_ = entry_->free_memory(fcMemoryPackets, packets_);
    packets_ = nullptr;
    cursor_ = nullptr;
}

void FlexCardDriver::take_timestamp(fcTimestampPacket& packet)
{
    uint32_t time = packet.time_us - time_base_us_;
    packet.time_us = time;
    if (time > microseconds_per_second) {
        const uint32_t seconds = time / microseconds_per_second;
        time_sec_ += seconds;
        time_base_us_ += seconds * microseconds_per_second;
        time -= seconds * microseconds_per_second;
    }
    time_usec_ = time;
    info_word_ = packet.info;
    timestamp_pending_ = true;
}

void FlexCardDriver::take_frame(const fcFramePacket& packet, FrFrame& frame)
{
    const uint32_t header = packet.header;
    frame.id = bits(header, 0, 11);
    frame.length = uint8_t(std::min<uint32_t>(bits(header, 16, 7) * 2, FR_MAX_PAYLOAD));
    frame.cycle = uint8_t(bits(header, 23, 6));
    frame.time_sec = time_sec_;
    frame.time_usec = time_usec_;
    frame.channel = packet.channel;
    frame.header_word = packet.header_2 & slot_mask;
    if (packet.data)
        std::copy_n(packet.data, frame.length, frame.data.begin());
    else
        std::fill_n(frame.data.begin(), frame.length, 0);
    std::fill(frame.data.begin() + frame.length, frame.data.end(), 0);

    uint32_t flags = header_flags(header);
    constexpr uint32_t status_flags[] = {FRMSG_FLAG_VALID_FRAME, FRMSG_FLAG_SYNTAX_ERROR, FRMSG_FLAG_CONTENT_ERROR,
                                         FRMSG_FLAG_SLOT_BOUNDARY_VIOLATION};
    for (int bit = 0; bit < 4; ++bit) {
        if (packet.status & (1u << bit))
            flags |= status_flags[bit];
    }
    if (std::exchange(timestamp_pending_, false))
        flags |= FRMSG_FLAG_TIMESTAMP;
    frame.flags = flags;
}

void FlexCardDriver::take_acknowledge(const fcTxAcknowledgePacket& packet, FrFrame& frame) const
{
    frame.flags = FRMSG_FLAG_TXACK | header_flags(packet.header);
    frame.length = 0;
    frame.header_word = 0;
    frame.channel = 0;
    frame.id = bits(packet.header, 0, 11);
    frame.time_sec = time_sec_;
    frame.time_usec = time_usec_;
    frame.cycle = packet.cycle;
    frame.data.fill(0);
}

int FlexCardDriver::receive(FrFrame& frame)
{
    if (const int status = check_open(); status != done)
        return status;

    // A list of time stamps alone is followed by the next one; a library that only ever has those is left alone
    // after a while, so that the thread can serve its other work.
    constexpr int most_lists_per_call = 64;
    for (int list = 0; list < most_lists_per_call; ++list) {
        if (!packets_) {
            if (entry_->receive(card_, &packets_) != 0)
                packets_ = nullptr;
            cursor_ = packets_;
            if (!packets_)
                return no_frame;
        }
        while (cursor_) {
            fcPacket& node = *cursor_;
            bool delivered = false;
            if (node.payload) {
                switch (node.type) {
                case fcPacketTimestamp: take_timestamp(*static_cast<fcTimestampPacket*>(node.payload)); break;
                case fcPacketFrame:
                    take_frame(*static_cast<const fcFramePacket*>(node.payload), frame);
                    delivered = true;
                    break;
                case fcPacketTxAcknowledge:
                    take_acknowledge(*static_cast<const fcTxAcknowledgePacket*>(node.payload), frame);
                    delivered = true;
                    break;
                default: break;
                }
            }
            cursor_ = node.next;
            if (!cursor_)
                free_packets();
            if (delivered)
                return done;
        }
    }
    return no_frame;
}

void FlexCardDriver::report_error() const
{
    if (!owner() || !library_)
        return;
    const char* text = nullptr;
    entry_->get_error_text(last_status_, &text);
    if (text)
        owner()->log_error(tr("FlexCard error (%1), '%2'.").arg(last_status_).arg(QString::fromLocal8Bit(text)));
    else
        owner()->log_error(tr("FlexCard error (%1).").arg(last_status_));
}

void FlexCardDriver::log_error(const QString& text) const
{
    if (owner())
        owner()->log_error(text);
}

void FlexCardDriver::log_info(const QString& text) const
{
    if (owner())
        owner()->log_info(text);
}
