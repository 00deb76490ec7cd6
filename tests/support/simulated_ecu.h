#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace test_support {

/// An ECU with memory, seed and key and DAQ lists that answers XCP (on CAN, or on UDP with LEN and CTR in front of
/// every packet), CCP or KWP 2000 in single CAN frames. It is written from the protocols' command tables alone and
/// shares nothing with the masters that it tests.
///
/// Commands come in through `receive`; responses and DTOs leave through the sender, on the caller's thread, before
/// `receive` or `trigger_event` returns, unless an answer is held back as late. All members may be called from any
/// thread.
class SimulatedEcu {
public:
    enum class Protocol { xcp_on_can, xcp_on_udp, ccp, kwp };
    enum class ByteOrder { intel, motorola };

    /// Sends a frame of the ECU: the CAN identifier (on UDP the response identifier) and the bytes.
    using Sender = std::function<void(uint32_t identifier, std::span<const uint8_t> packet)>;
    /// The key that the ECU expects for a seed.
    using KeyAlgorithm = std::function<std::vector<uint8_t>(std::span<const uint8_t> seed)>;

    /// Switchable misbehaviour.
    struct Faults {
        bool silent = false;        ///< answers nothing, sends no DTO
        bool short_answers = false; ///< every positive response loses its last byte (never the first)
        bool late_answers = false;  ///< every response is held back until `release_late_answer`
        bool cut_datagrams = false; ///< XCP on UDP: every response's datagram loses its last byte, its LEN unchanged
        bool wrong_keys = false;    ///< every key is refused (XCP ERR_ACCESS_LOCKED, CCP and KWP their codes)
        /// Command code (KWP: service identifier) -> the error code with which the ECU refuses it.
        std::map<uint8_t, uint8_t> refusals;
        /// XCP: command codes that the ECU takes without answering.
        std::set<uint8_t> unanswered;
        /// KWP: "response pending" (0x78) answers in front of each response.
        int pending_answers = 0;
    };

    /// What the master set up, as the ECU holds it.
    struct OdtEntry {
        uint32_t address = 0;
        uint8_t extension = 0;
        uint8_t size = 0;
        bool operator==(const OdtEntry&) const = default;
    };
    struct DaqListState {
        std::vector<std::vector<OdtEntry>> odts;
        uint16_t event_channel = 0;
        uint8_t mode = 0; ///< XCP: 0x10 time stamps on
        uint16_t prescaler = 0;
        uint8_t first_pid = 0;
        uint32_t dto_identifier = 0; ///< CCP: from GET_DAQ_SIZE
        uint8_t last_odt = 0;        ///< CCP: from START_STOP
        bool selected = false;
        bool running = false;
    };

    explicit SimulatedEcu(Protocol protocol);
    ~SimulatedEcu();
    SimulatedEcu(const SimulatedEcu&) = delete;
    SimulatedEcu& operator=(const SimulatedEcu&) = delete;

    Protocol protocol() const { return protocol_; }

    void set_sender(Sender sender);
    /// The identifier of responses (and on XCP of DTOs, unless `set_dto_identifier` gives another).
    void set_response_identifier(uint32_t identifier);
    void set_dto_identifier(uint32_t identifier);

    /// Of WORD and DWORD fields; Intel unless set.
    void set_byte_order(ByteOrder order);
    /// XCP: what CONNECT reports (8 and 8 unless set).
    void set_max_cto(uint8_t size);
    void set_max_dto(uint16_t size);
    /// XCP: the identification field type (0 absolute ODT numbers, 1 relative ODT and DAQ byte, 2 DAQ word, 3 DAQ
    /// word aligned), the time-stamp size in bytes (0, 1, 2 or 4), the max ODT entry size, and whether the ECU
    /// answers GET_COMM_MODE_INFO.
    void set_identification_field_type(uint8_t type);
    void set_timestamp_size(uint8_t size);
    void set_max_odt_entry_size(uint8_t size);
    void set_optional_comm_mode(bool on);
    /// XCP: on UDP, how many DTOs of one event share a datagram (1 unless set).
    void set_dtos_per_datagram(std::size_t count);
    /// XCP: the text that GET_ID answers for a type; none gives length 0.
    void set_identification(uint8_t type, std::string text);
    /// CCP: the station address that CONNECT must name, and the identification of EXCHANGE_ID.
    void set_station_address(uint16_t address);
    /// CCP: ODTs a DAQ list may have (GET_DAQ_SIZE answers it).
    void set_daq_list_size(uint8_t odts);

    /// The seed of the next unlock; the DAQ resource is locked until a right key came. XCP seeds may be of any
    /// length, CCP takes 4 bytes and KWP 2.
    void set_seed(std::vector<uint8_t> seed);
    void set_daq_locked(bool locked);
    /// The key for a seed; every byte of the seed XOR 0x5a unless set.
    void set_key_algorithm(KeyAlgorithm algorithm);

    /// Changes take effect from the next command on.
    void set_faults(Faults faults);
    Faults faults() const;

    /// Memory: bytes never written read as 0.
    void write(uint32_t address, std::span<const uint8_t> bytes, uint8_t extension = 0);
    std::vector<uint8_t> read(uint32_t address, std::size_t length, uint8_t extension = 0) const;

    /// A command packet of the master (on UDP a datagram, which may hold several packets).
    void receive(std::span<const uint8_t> packet);
    /// Sends the DTOs of every running DAQ list of the event channel, with the memory's current bytes.
    void trigger_event(uint16_t event_channel);
    /// Sends a response that `late_answers` held back, if any.
    void release_late_answer();
    /// The ECU's clock, sent as DTO time stamp.
    void set_timestamp(uint32_t ticks);

    bool is_connected() const;
    bool is_daq_locked() const;
    std::vector<DaqListState> daq_lists() const;
    /// Every packet that reached `receive`, in order, whole.
    std::vector<std::vector<uint8_t>> commands() const;
    /// Every frame that the ECU sent.
    std::vector<std::vector<uint8_t>> sent() const;
    void clear_history();

private:
    using Frame = std::pair<uint32_t, std::vector<uint8_t>>;

    template <class Field, class Value>
    void assign(Field& field, Value&& value)
    {
        std::lock_guard lock(mutex_);
        field = std::forward<Value>(value);
    }

    std::vector<uint8_t> read_locked(uint32_t address, std::size_t length, uint8_t extension) const;
    void write_locked(uint32_t address, std::span<const uint8_t> bytes, uint8_t extension);
    /// Answers the command being handled, with the faults applied.
    void respond(std::vector<uint8_t> packet, bool positive);
    /// `cut` drops the framed packet's last byte.
    void frame_locked(std::vector<uint8_t> packet, uint32_t identifier, bool cut = false);
    void deliver(const std::vector<Frame>& frames);
    void xcp_error(uint8_t code);
    uint8_t xcp_first_pid(std::size_t list) const;

    void handle_xcp(std::span<const uint8_t> command);
    void handle_ccp(std::span<const uint8_t> command);
    void handle_kwp(std::span<const uint8_t> command);
    void daq_xcp(uint16_t event_channel);
    void daq_ccp(uint16_t event_channel);

    uint16_t get_word(const uint8_t* bytes) const;
    uint32_t get_dword(const uint8_t* bytes) const;
    void put_word(std::vector<uint8_t>& bytes, uint16_t value) const;
    void put_dword(std::vector<uint8_t>& bytes, uint32_t value) const;
    bool key_matches(std::span<const uint8_t> key) const;

    const Protocol protocol_;
    mutable std::mutex mutex_;
    Sender sender_;
    uint32_t response_identifier_ = 0;
    uint32_t dto_identifier_ = 0;
    bool has_dto_identifier_ = false;
    ByteOrder byte_order_ = ByteOrder::intel;
    Faults faults_;

    std::map<uint64_t, uint8_t> memory_; ///< (extension << 32 | address) -> byte
    std::vector<uint8_t> seed_{0x11, 0x22, 0x33, 0x44};
    KeyAlgorithm key_algorithm_;
    bool daq_locked_ = false;
    bool connected_ = false;

    // XCP
    uint8_t max_cto_ = 8;
    uint16_t max_dto_ = 8;
    uint8_t identification_field_type_ = 0;
    uint8_t timestamp_size_ = 0;
    uint8_t max_odt_entry_size_ = 7;
    bool optional_comm_mode_ = false;
    std::size_t dtos_per_datagram_ = 1;
    std::map<uint8_t, std::string> identification_;
    uint16_t ctr_ = 0;
    uint32_t mta_ = 0;
    uint8_t mta_extension_ = 0;
    std::size_t seed_sent_ = 0;
    std::vector<uint8_t> key_received_;
    std::size_t key_expected_ = 0;
    uint16_t daq_pointer_list_ = 0;
    uint8_t daq_pointer_odt_ = 0;
    uint8_t daq_pointer_entry_ = 0;
    uint32_t timestamp_ = 0;

    // CCP
    uint16_t station_address_ = 0x1234;
    uint8_t daq_list_size_ = 8;
    std::string ccp_identification_ = "SIMECU";

    std::vector<DaqListState> lists_;
    std::vector<std::vector<uint8_t>> commands_;
    std::vector<std::vector<uint8_t>> sent_;
    std::vector<uint8_t> late_;
    bool has_late_ = false;
    std::vector<Frame> outbox_;
};

} // namespace test_support
