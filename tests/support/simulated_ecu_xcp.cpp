// The XCP side of the simulated ECU, from the standard's command table: a command packet starts with its code, a
// response with 0xff (RES) or 0xfe (ERR, then the error code).

#include "support/simulated_ecu.h"

#include <algorithm>

namespace test_support {

namespace {

// Command codes, compared with the first byte of a packet in `handle_xcp`. They share their range
// with the response codes: 0xff is CONNECT on the way in and RES on the way out, so only the
// direction tells them apart.
enum : uint8_t {
    connect = 0xff,
    disconnect = 0xfe,
    get_status = 0xfd,
    get_comm_mode_info = 0xfb,
    get_id = 0xfa,
    get_seed = 0xf8,
    unlock = 0xf7,
    set_mta = 0xf6,
    upload = 0xf5,
    short_upload = 0xf4,
    download = 0xf0,
    short_download = 0xed,
    set_daq_ptr = 0xe2,
    write_daq = 0xe1,
    set_daq_list_mode = 0xe0,
    get_daq_list_mode = 0xdf,
    start_stop_daq_list = 0xde,
    start_stop_synch = 0xdd,
    get_daq_processor_info = 0xda,
    get_daq_resolution_info = 0xd9,
    free_daq = 0xd6,
    alloc_daq = 0xd5,
    alloc_odt = 0xd4,
    alloc_odt_entry = 0xd3,
};

// The second byte of an ERR packet. The refusals that a test configures may send other codes, as
// `xcp_error` passes on the byte it is given.
enum : uint8_t {
    err_cmd_unknown = 0x20,
    err_cmd_syntax = 0x21,
    err_out_of_range = 0x22,
    err_access_locked = 0x25,
    err_mode_not_valid = 0x27,
    err_sequence = 0x29,
};

constexpr uint8_t res = 0xff;
constexpr uint8_t err = 0xfe;
// The one resource that this ECU locks: GET_SEED compares the request with it, GET_STATUS and
// UNLOCK report it as still protected.
constexpr uint8_t resource_daq = 0x04;
// The bit of a list's mode byte that makes `daq_xcp` put a timestamp into the list's first ODT.
constexpr uint8_t mode_timestamp = 0x10;
/// Where GET_ID leaves a text for UPLOAD, in an extension of its own.
constexpr uint32_t identification_address = 0x10000;
constexpr uint8_t identification_extension = 0xee;
// Bytes before the data of a DTO, indexed by `identification_field_type_` (0 to 3): the PID alone;
// PID and list byte; PID and list word; PID, fill byte and list word. `daq_xcp` builds these same
// layouts, so the two must change together.
constexpr std::array<std::size_t, 4> identification_field_sizes{1, 2, 3, 4};

} // namespace

void SimulatedEcu::xcp_error(uint8_t code)
{
    respond({err, code}, false);
}

// With type 0 the PID alone identifies a DTO, so PIDs count on through all lists: after lists of 2
// and 3 ODTs, the third starts at 5. The other types send the list number as well, and each list
// counts from 0.
uint8_t SimulatedEcu::xcp_first_pid(std::size_t list) const
{
    if (identification_field_type_ != 0)
        return 0;
    std::size_t pid = 0;
    for (std::size_t i = 0; i < list; ++i)
        pid += lists_[i].odts.size();
    return uint8_t(pid);
}

// Answers one packet, which must hold at least its code byte. Configured faults come first, then
// the session check, then the command. A case checks the packet's length before it reads
// parameters, so a short packet changes nothing.
void SimulatedEcu::handle_xcp(std::span<const uint8_t> command)
{
    const uint8_t code = command[0];
    // A classic CAN frame carries 8 bytes, which caps the packet whatever `max_cto_` says. With
    // 255 configured, `cto` is 8 on CAN and 255 otherwise.
    const std::size_t cto = protocol_ == Protocol::xcp_on_can ? std::min<std::size_t>(max_cto_, 8) : max_cto_;
    // Looked up before the session check, so a refused command gets its error even while
    // disconnected, and CONNECT itself can be refused.
    if (const auto refusal = faults_.refusals.find(code); refusal != faults_.refusals.end())
        return xcp_error(refusal->second);
    // Returns before the switch: an unanswered command has no effect on the state either.
    if (faults_.unanswered.contains(code))
        return;
    if (!connected_ && code != connect)
        return; // an ECU without a session stays silent
    // The fixed part of each command that has parameters.
    const auto needs = [&](std::size_t bytes) { return command.size() >= bytes; };
    const auto check_list = [&](uint16_t daq) { return daq < lists_.size(); };

    switch (code) {
    // Byte 2 tells the byte order in bit 0, which the tool needs to read the word `max_dto_`
    // behind it, and the optional mode in bit 7; both together give 0x81. A repeated CONNECT
    // leaves lists, MTA and lock as they are.
    case connect: {
        connected_ = true;
        std::vector<uint8_t> answer{
            res, 0x15, uint8_t((byte_order_ == ByteOrder::motorola ? 1 : 0) | (optional_comm_mode_ ? 0x80 : 0)),
            max_cto_};
        put_word(answer, max_dto_);
        answer.insert(answer.end(), {1, 1});
        return respond(answer, true);
    }
    // Stops the lists but keeps their allocation, and an unlocked DAQ resource stays unlocked.
    case disconnect:
        connected_ = false;
        for (auto& list : lists_)
            list.running = false;
        return respond({res}, true);
    case get_status: {
        const bool running = std::ranges::any_of(lists_, &DaqListState::running);
        std::vector<uint8_t> answer{res, uint8_t(running ? 0x40 : 0), uint8_t(daq_locked_ ? resource_daq : 0), 0};
        put_word(answer, 0);
        return respond(answer, true);
    }
    // Agrees with bit 7 of the CONNECT answer: without the optional mode the command counts as
    // unknown.
    case get_comm_mode_info:
        if (!optional_comm_mode_)
            return xcp_error(err_cmd_unknown);
        return respond({res, 0, 0, 0, 0, 0, 0, 0x10}, true);
    case get_id: {
        if (!needs(2))
            return xcp_error(err_cmd_syntax);
        // A type without an entry is no error; it is answered with a length of 0.
        const auto found = identification_.find(command[1]);
        const std::string text = found == identification_.end() ? std::string() : found->second;
        // Eight header bytes precede an inline text. With a `cto` of 8 no text fits and the tool
        // has to UPLOAD it; with 255, up to 247 characters go inline.
        const bool inline_text = !text.empty() && 8 + text.size() <= cto;
        std::vector<uint8_t> answer{res, uint8_t(inline_text ? 1 : 0), 0, 0};
        put_dword(answer, uint32_t(text.size()));
        if (inline_text)
            answer.insert(answer.end(), text.begin(), text.end());
        else {
            // Leaves the text in memory and points the MTA at it, so that the next UPLOAD starts
            // with its first character. An address from an earlier SET_MTA is lost.
            write_locked(identification_address, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                         identification_extension);
            mta_ = identification_address;
            mta_extension_ = identification_extension;
        }
        return respond(answer, true);
    }
    case get_seed: {
        if (!needs(3))
            return xcp_error(err_cmd_syntax);
        // Mode 0 starts the seed anew, any other mode asks for the next part. That is a sequence
        // error if no part was sent yet or none is left.
        if (command[1] == 0) {
            seed_sent_ = 0;
            // A seed of length 0 tells the tool that the resource needs no key.
            if (!(command[2] == resource_daq && daq_locked_))
                return respond({res, 0}, true);
        } else if (seed_sent_ == 0 || seed_sent_ >= seed_.size()) {
            return xcp_error(err_sequence);
        }
        const std::size_t chunk = std::min(cto - 2, seed_.size() - seed_sent_);
        // The length byte counts what is left including this part. On CAN a seed of 10 bytes goes
        // out as 10 with 6 bytes, then as 4 with 4 bytes.
        std::vector<uint8_t> answer{res, uint8_t(seed_.size() - seed_sent_)};
        answer.insert(answer.end(), seed_.begin() + seed_sent_, seed_.begin() + seed_sent_ + chunk);
        seed_sent_ += chunk;
        return respond(answer, true);
    }
    case unlock: {
        if (!needs(2) || command[1] == 0)
            return xcp_error(err_cmd_syntax);
        const std::size_t remaining = command[1];
        // An empty buffer marks the first packet, whose count fixes the key's full length. Later
        // counts must match what is missing: of 10 bytes, 6 came, so the next packet has to say 4.
        // Any other count drops the collected bytes, and the next UNLOCK starts afresh.
        if (key_received_.empty())
            key_expected_ = remaining;
        else if (key_expected_ - key_received_.size() != remaining)
            return key_received_.clear(), xcp_error(err_sequence);
        // Bounded by the announced count too, so that padding behind a short last part does not
        // end up in the key.
        const std::size_t chunk = std::min({remaining, cto - 2, command.size() - 2});
        key_received_.insert(key_received_.end(), command.begin() + 2, command.begin() + 2 + chunk);
        if (key_received_.size() < key_expected_)
            return respond({res, uint8_t(daq_locked_ ? resource_daq : 0)}, true);
        const bool right = key_matches(key_received_);
        // Cleared for a right and a wrong key alike; otherwise the next attempt would be taken for
        // a continuation.
        key_received_.clear();
        if (!right)
            return xcp_error(err_access_locked);
        daq_locked_ = false;
        return respond({res, 0}, true);
    }
    case set_mta:
        if (!needs(8))
            return xcp_error(err_cmd_syntax);
        mta_extension_ = command[3];
        mta_ = get_dword(&command[4]);
        return respond({res}, true);
    case upload: {
        if (!needs(2))
            return xcp_error(err_cmd_syntax);
        // RES takes one byte of the packet, which leaves 7 for data on CAN.
        if (command[1] > cto - 1)
            return xcp_error(err_out_of_range);
        std::vector<uint8_t> answer{res};
        const auto bytes = read_locked(mta_, command[1], mta_extension_);
        answer.insert(answer.end(), bytes.begin(), bytes.end());
        // Moving the MTA on lets a tool fetch a block in pieces: a text of 20 characters comes as
        // 7, 7 and 6.
        mta_ += command[1];
        return respond(answer, true);
    }
    case short_upload: {
        if (!needs(8))
            return xcp_error(err_cmd_syntax);
        if (command[1] > cto - 1)
            return xcp_error(err_out_of_range);
        std::vector<uint8_t> answer{res};
        const auto bytes = read_locked(get_dword(&command[4]), command[1], command[3]);
        answer.insert(answer.end(), bytes.begin(), bytes.end());
        return respond(answer, true);
    }
    case download:
        // The packet may be longer than the count says, as with padding; just the counted bytes
        // are written.
        if (!needs(2) || command[1] > cto - 2 || command.size() < 2u + command[1])
            return xcp_error(err_cmd_syntax);
        write_locked(mta_, command.subspan(2, command[1]), mta_extension_);
        mta_ += command[1];
        return respond({res}, true);
    case short_download:
        // The data follow 8 bytes of parameters, so with a `cto` of 8 only a count of 0 passes.
        if (!needs(8) || command[1] > cto - 8 || command.size() < 8u + command[1])
            return xcp_error(err_cmd_syntax);
        write_locked(get_dword(&command[4]), command.subspan(8, command[1]), command[3]);
        return respond({res}, true);
    case free_daq: lists_.clear(); return respond({res}, true);
    case alloc_daq:
        if (!needs(4))
            return xcp_error(err_cmd_syntax);
        // Among these commands just ALLOC_DAQ asks for the lock. Without lists, those that take a
        // list number end as out of range.
        if (daq_locked_)
            return xcp_error(err_access_locked);
        // Replaces all earlier lists, with their ODTs, modes and running state.
        lists_.assign(get_word(&command[2]), DaqListState{});
        return respond({res}, true);
    case alloc_odt:
        if (!needs(5))
            return xcp_error(err_cmd_syntax);
        if (!check_list(get_word(&command[2])))
            return xcp_error(err_out_of_range);
        // Sets the number of ODTs, it does not add to it. New ODTs have no entries yet.
        lists_[get_word(&command[2])].odts.resize(command[4]);
        return respond({res}, true);
    // The range checks force the order of a setup: ALLOC_DAQ, ALLOC_ODT, ALLOC_ODT_ENTRY, then
    // SET_DAQ_PTR and WRITE_DAQ. Each step indexes what the one before it has made.
    case alloc_odt_entry: {
        if (!needs(6))
            return xcp_error(err_cmd_syntax);
        const uint16_t daq = get_word(&command[2]);
        if (!check_list(daq) || command[4] >= lists_[daq].odts.size())
            return xcp_error(err_out_of_range);
        lists_[daq].odts[command[4]].resize(command[5]);
        return respond({res}, true);
    }
    case set_daq_ptr: {
        if (!needs(6))
            return xcp_error(err_cmd_syntax);
        const uint16_t daq = get_word(&command[2]);
        if (!check_list(daq) || command[4] >= lists_[daq].odts.size() ||
            command[5] >= lists_[daq].odts[command[4]].size())
            return xcp_error(err_out_of_range);
        daq_pointer_list_ = daq;
        daq_pointer_odt_ = command[4];
        daq_pointer_entry_ = command[5];
        return respond({res}, true);
    }
    case write_daq: {
        if (!needs(8))
            return xcp_error(err_cmd_syntax);
        // Checked again, because the lists may have been freed or allocated anew since
        // SET_DAQ_PTR.
        if (!check_list(daq_pointer_list_) || daq_pointer_odt_ >= lists_[daq_pointer_list_].odts.size())
            return xcp_error(err_sequence);
        auto& odt = lists_[daq_pointer_list_].odts[daq_pointer_odt_];
        // After an ODT's last entry the pointer stands one past the end, so a further WRITE_DAQ
        // fails here until SET_DAQ_PTR moves it.
        if (daq_pointer_entry_ >= odt.size() || command[2] > max_odt_entry_size_)
            return xcp_error(err_out_of_range);
        // Stored before the size check so that the sum below includes it. With type 0 and a
        // `max_dto_` of 8, seven entries of one byte fit (1 + 7); an eighth makes 9, is emptied
        // again, and the pointer stays.
        odt[daq_pointer_entry_] = {get_dword(&command[4]), command[3], command[2]};
        std::size_t used = identification_field_sizes[identification_field_type_];
        for (const auto& entry : odt)
            used += entry.size;
        if (used > max_dto_) {
            odt[daq_pointer_entry_] = {};
            return xcp_error(err_out_of_range);
        }
        ++daq_pointer_entry_;
        return respond({res}, true);
    }
    case set_daq_list_mode: {
        if (!needs(8))
            return xcp_error(err_cmd_syntax);
        const uint16_t daq = get_word(&command[2]);
        if (!check_list(daq))
            return xcp_error(err_out_of_range);
        if ((command[1] & mode_timestamp) && timestamp_size_ == 0)
            return xcp_error(err_mode_not_valid);
        auto& list = lists_[daq];
        list.mode = command[1];
        list.event_channel = get_word(&command[4]);
        list.prescaler = command[6];
        return respond({res}, true);
    }
    case get_daq_list_mode: {
        if (!needs(4))
            return xcp_error(err_cmd_syntax);
        const uint16_t daq = get_word(&command[2]);
        if (!check_list(daq))
            return xcp_error(err_out_of_range);
        const auto& list = lists_[daq];
        // Adds the live state to the stored mode: a list with mode 0x10 that runs and is selected
        // reports 0x51.
        std::vector<uint8_t> answer{res, uint8_t(list.mode | (list.running ? 0x40 : 0) | (list.selected ? 0x01 : 0)), 0,
                                    0};
        put_word(answer, list.event_channel);
        answer.insert(answer.end(), {uint8_t(list.prescaler), 0});
        return respond(answer, true);
    }
    case start_stop_daq_list: {
        if (!needs(4))
            return xcp_error(err_cmd_syntax);
        const uint16_t daq = get_word(&command[2]);
        if (!check_list(daq) || command[1] > 2)
            return xcp_error(err_out_of_range);
        auto& list = lists_[daq];
        // Worked out here because with type 0 it depends on the ODT counts of the lists before.
        // `daq_xcp` uses the stored value, so it holds until the next START_STOP_DAQ_LIST for this
        // list.
        list.first_pid = xcp_first_pid(daq);
        // 2 only marks the list for START_STOP_SYNCH and leaves `running` alone; 1 starts and 0
        // stops it at once.
        if (command[1] == 2)
            list.selected = true;
        else
            list.running = command[1] == 1;
        return respond({res, list.first_pid}, true);
    }
    case start_stop_synch:
        if (!needs(2) || command[1] > 2)
            return xcp_error(err_cmd_syntax);
        // 0 stops every list, selected or not; 1 starts and 2 stops the selected ones. The
        // selection is used up in each case, so lists must be selected again before the next
        // synchronous start.
        for (auto& list : lists_) {
            if (command[1] == 0)
                list.running = false;
            else if (list.selected)
                list.running = command[1] == 1;
            list.selected = false;
        }
        return respond({res}, true);
    case get_daq_processor_info: {
        std::vector<uint8_t> answer{res, uint8_t(0x01 | (timestamp_size_ ? 0x10 : 0))};
        put_word(answer, 0xffff);
        put_word(answer, 8);
        // The identification type sits in the top two bits, so type 3 gives 0xc0. It tells the
        // tool which DTO header to expect.
        answer.insert(answer.end(), {0, uint8_t(identification_field_type_ << 6)});
        return respond(answer, true);
    }
    case get_daq_resolution_info: {
        std::vector<uint8_t> answer{
            res, 1, max_odt_entry_size_, 1, max_odt_entry_size_, uint8_t(timestamp_size_ | 0x30)};
        put_word(answer, 1);
        return respond(answer, true);
    }
    default: return xcp_error(err_cmd_unknown);
    }
}

// Plays one event: each ODT of each running list on that channel becomes one DTO, read from memory
// now. All DTOs are built first and then framed for the transport.
void SimulatedEcu::daq_xcp(uint16_t event_channel)
{
    std::vector<std::vector<uint8_t>> dtos;
    for (std::size_t daq = 0; daq < lists_.size(); ++daq) {
        const auto& list = lists_[daq];
        if (!list.running || list.event_channel != event_channel)
            continue;
        for (std::size_t odt = 0; odt < list.odts.size(); ++odt) {
            std::vector<uint8_t> dto{uint8_t(list.first_pid + odt)};
            // Has to yield the sizes in `identification_field_sizes`. Type 3 adds a fill byte,
            // which puts the list word at offset 2.
            if (identification_field_type_ == 1)
                dto.push_back(uint8_t(daq));
            else if (identification_field_type_ == 3)
                dto.push_back(0);
            if (identification_field_type_ >= 2)
                put_word(dto, uint16_t(daq));
            if (odt == 0 && (list.mode & mode_timestamp)) {
                std::vector<uint8_t> stamp;
                put_dword(stamp, timestamp_);
                // The stamp is four bytes in the ECU's order, and a shorter one keeps the low
                // bytes: at the end for Motorola, else at the start. 0x12345678 with size 2
                // becomes 56 78 or 78 56.
                if (byte_order_ == ByteOrder::motorola)
                    dto.insert(dto.end(), stamp.end() - timestamp_size_, stamp.end());
                else
                    dto.insert(dto.end(), stamp.begin(), stamp.begin() + timestamp_size_);
            }
            for (const auto& entry : list.odts[odt]) {
                const auto bytes = read_locked(entry.address, entry.size, entry.extension);
                dto.insert(dto.end(), bytes.begin(), bytes.end());
            }
            dtos.push_back(std::move(dto));
        }
    }
    const uint32_t identifier = has_dto_identifier_ ? dto_identifier_ : response_identifier_;
    if (protocol_ == Protocol::xcp_on_can) {
        for (auto& dto : dtos)
            frame_locked(std::move(dto), identifier);
        return;
    }
    // Packs several DTOs into one datagram: five with `dtos_per_datagram_` 2 go out as 2, 2 and 1.
    // The value must not be 0, or the loop would not advance.
    for (std::size_t first = 0; first < dtos.size(); first += dtos_per_datagram_) {
        std::vector<uint8_t> datagram;
        for (std::size_t i = first; i < std::min(dtos.size(), first + dtos_per_datagram_); ++i) {
            // Each DTO has its own header of length and counter, low byte first whatever the ECU's
            // byte order: a length of 300 is sent as 2c 01.
            datagram.insert(datagram.end(),
                            {uint8_t(dtos[i].size()), uint8_t(dtos[i].size() >> 8), uint8_t(ctr_), uint8_t(ctr_ >> 8)});
            ++ctr_;
            datagram.insert(datagram.end(), dtos[i].begin(), dtos[i].end());
        }
        // Copied here before the next line moves the datagram away.
        sent_.push_back(datagram);
        outbox_.emplace_back(identifier, std::move(datagram));
    }
}

} // namespace test_support
