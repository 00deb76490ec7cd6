/*
 * Turns a measurement's set-up into files for other tools. DiagSetupFiles builds the address table
 * and the supplementary file as text, and collects signals in a CANdbCluster that save_database
 * writes as DBC; describe and new_message are shared by both databases, so names, units and limits
 * come out alike. The packed database counts its own identifiers upwards, while the DTO database
 * takes the identifiers and PIDs of the lists. DiagGeneratedScript is separate: it collects frames
 * as table rows and wraps them in a replay script when text is called.
 */
#include "diag/diag_setup_files.h"

#include "diag/diag_value_codec.h"
#include "interfaces/signal_if.h"
#include "netdb/cluster.h"
#include "netdb/file_io_dbc.h"
#include "platform/document_file.h"

#include <bit>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr uint32_t first_gateway_id = 100;
constexpr uint32_t message_length = 8;
// Marks an extended identifier within the 32-bit value; new_message takes it out of the stored id.
constexpr uint32_t extended_bit = 0x80000000;

// Formats twice: the first pass only measures, the second writes. No argument may point into text
// itself, since the resize can move its storage. The attribute lets the compiler check arguments
// against the format.
[[gnu::format(printf, 2, 3)]] void append(std::string& text, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up its argument list, so it works on a copy and leaves the original
    // for the second pass.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        const std::size_t at = text.size();
        // One character more than the length, because vsnprintf also writes a terminating zero;
        // the last resize cuts it off again.
        text.resize(at + std::size_t(length) + 1);
        std::vsnprintf(text.data() + at, std::size_t(length) + 1, format, arguments);
        text.resize(at + std::size_t(length));
    }
    va_end(arguments);
}

bool is_number_type(PhBaseType type)
{
    return type == PhBaseType::integer || type == PhBaseType::uinteger || type == PhBaseType::ieee32 ||
           type == PhBaseType::ieee64;
}

CANdbValueType value_type(const PhCoding* coding)
{
    if (!coding || !is_number_type(coding->base_type))
        return CANdbValueType::unsigned_int;
    // The number is passed on unchanged, so this relies on both enumerations numbering the four
    // types alike.
    return CANdbValueType(int(coding->base_type));
}

/// The coding's unit, else its conversion's.
std::string unit_text(const PhCoding& coding)
{
    // The coding's own unit wins here, whereas DiagSignal::unit prefers the conversion's.
    const PhUnit* unit = coding.unit ? coding.unit.get() : nullptr;
    if (!unit && coding.conversion)
        unit = coding.conversion->unit;
    return unit ? unit->display.str() : std::string();
}

/// Factor, offset, unit, limits and comment, which both databases take alike.
void describe(CANdbSignal& signal, const PhEntity& entity, const PhCoding* coding)
{
    signal.set_name(DiagSetupFiles::dbc_name(entity.name().view()));
    if (coding) {
        if (coding->conversion)
            coding->conversion->linear_coefficients(signal.factor, signal.offset);
        signal.unit = unit_text(*coding);
    }
    // Limits are taken only as a pair; with one of them missing the signal keeps its initial
    // range.
    if (entity.lower_limit && entity.upper_limit) {
        signal.minimum = entity.lower_limit->to_double();
        signal.maximum = entity.upper_limit->to_double();
    }
    signal.comment = entity.text().str();
}

std::unique_ptr<CANdbMessage> new_message(uint32_t identifier)
{
    auto message = std::make_unique<CANdbMessage>();
    // For 0x80000123 the id is 0x123 and extended is set.
    message->id = identifier & ~extended_bit;
    message->extended = (identifier & extended_bit) != 0;
    message->length = message_length;
    std::string name;
    // The name is made from the whole value as a signed number, so 0x80000123 gives
    // "msg_-2147483357", which dbc_name turns into "msg__2147483357".
    append(name, "msg_%d", int32_t(identifier));
    message->set_name(DiagSetupFiles::dbc_name(name));
    return message;
}

} // namespace

// Works byte by byte, so the length stays the same and a UTF-8 letter of two bytes becomes two
// underscores. "a.b[1]" gives "a_b_1_".
std::string DiagSetupFiles::dbc_name(std::string_view name)
{
    std::string result(name);
    for (char& character : result) {
        const bool allowed = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                             (character >= '0' && character <= '9') || character == '_';
        if (!allowed)
            character = '_';
    }
    return result;
}

bool DiagSetupFiles::save_text(const QString& file_name, std::string_view text) const
{
    if (platform::save_document(file_name, text))
        return true;
    log_.log_error(tr("Unable to write the file '%1'.").arg(file_name));
    return false;
}

void DiagSetupFiles::save_database(const CANdbCluster& cluster, const QString& dbc_file,
                                   const QString& announcement) const
{
    if (dbc_file.isEmpty())
        return;
    log_.log_info(announcement.arg(dbc_file));
    CANdbFileIoDbc writer(dbc_file.toStdString());
    if (writer.save(cluster) != CANdbFileIo::success)
        log_.log_error(tr("Unable to write the file '%1'.").arg(dbc_file));
}

void DiagSetupFiles::write_address_table(const PhList<PhEntityRef>& references, const QString& table_file,
                                         const QString& dbc_file) const
{
    CANdbCluster cluster;
    if (!table_file.isEmpty()) {
        log_.log_info(tr("Writing address table file '%1'.").arg(table_file));
        std::string text;
        // Room for all references and the closing zero row. References skipped in the loop are
        // counted too, so the number is an upper bound of the rows.
        append(text, "\n\nint measure_table [%d] [2] = {\n", references.count() + 1);
        uint32_t next_id = first_gateway_id;
        uint32_t byte_offset = 0;
        CANdbMessage* message = nullptr;
        for (const PhEntityRef* reference : references) {
            const PhEntity* entity = reference->entity;
            const PhCoding* coding = entity ? DiagValueCodec::value_coding(*entity) : nullptr;
            // What has no name, no numeric coding or no address gets neither a table row nor a
            // signal, which keeps the two files in step.
            if (!entity || entity->name().empty() || !coding || !is_number_type(coding->base_type) || !entity->address)
                continue;
            // Bits are rounded up to whole bytes: 12 bits take 2.
            const uint32_t size = uint32_t(std::max(coding->bit_length, 0) + 7) / 8;
            // A signal is not split over two messages. At offset 6 a 4-byte value would end at 10,
            // beyond the 8 bytes, so it opens the next message at offset 0.
            if (byte_offset + size > message_length)
                message = nullptr;
            append(text, "  { 0x%06x, %d }, /* %s */\n", uint32_t(entity->address->to_int()), int(size),
                   entity->name().c_str());
            if (!message) {
                // The cluster takes ownership; message stays valid as a plain pointer for the
                // signals that follow.
                message = cluster.add_message(new_message(next_id++));
                byte_offset = 0;
            }
            auto signal = std::make_unique<CANdbSignal>();
            describe(*signal, *entity, coding);
            int shift = coding->bit_shift;
            int length = coding->bit_length;
            // The entity's own mask replaces shift and length, also when value_coding chose the
            // record layout's coding. The field runs from the lowest to the highest set bit:
            // 0x0ff0 gives shift 4 and length 32 - 20 - 4 = 8. Gaps are included, so 0x0f0f gives
            // length 12.
            if (const PhCoding* own = entity->coding; own && own->bit_mask) {
                const uint32_t mask = uint32_t(own->bit_mask->to_int());
                shift = mask ? std::countr_zero(mask) : 0;
                length = mask ? 32 - std::countl_zero(mask) - shift : 0;
            }
            // A signal with shift 4 that begins at byte 2 starts at bit 4 + 16 = 20.
            signal->start_bit = uint32_t(std::max(shift, 0)) + 8 * byte_offset;
            signal->bit_length = uint32_t(std::max(length, 0));
            signal->value_type = value_type(coding);
            signal->update_conversion_kind();
            message->add_signal(std::move(signal));
            byte_offset += size;
        }
        text += "  {        0, 0 },\n};\n\n";
        // When the table fails, the cluster takes over the contents of an empty one, so the
        // database written next does not describe a table that was not saved.
        if (!save_text(table_file, text)) {
            CANdbCluster empty;
            cluster.take_contents(empty);
        }
    }
    save_database(cluster, dbc_file, tr("Writing DBC file '%1'."));
}

void DiagSetupFiles::write_supplementary_file(std::span<const DiagDtoList> lists, const QString& file_name) const
{
    if (file_name.isEmpty())
        return;
    log_.log_info(tr("Writing Supplementary Description File '%1'.").arg(file_name));
    std::string text;
    for (const DiagDtoList& list : lists) {
        // A preset first PID was not chosen by the ECU and an empty list sends nothing, so neither
        // gets a section. A list 2 with first PID 16 gives "[DAQ2]" and "first_pid=16".
        if (list.entries.empty() || list.first_pid_preset)
            continue;
        append(text, "[DAQ%u]\nfirst_pid=%u\n\n", uint32_t(std::max(list.daq_number, 0)), list.first_pid);
    }
    save_text(file_name, text);
}

std::unique_ptr<CANdbCluster> DiagSetupFiles::dto_database(std::span<const DiagDtoList> lists, uint32_t header_size,
                                                           PhByteOrder byte_order)
{
    auto cluster = std::make_unique<CANdbCluster>();
    for (const DiagDtoList& list : lists) {
        CANdbMessage* message = cluster->find_message(list.dto_identifier);
        // The PID signal is added only along with a new message, so lists that share a message
        // also share its one multiplexor.
        if (!message) {
            message = cluster->add_message(new_message(list.dto_identifier));
            auto pid = std::make_unique<CANdbSignal>();
            pid->set_name(message->name() + "_PID");
            pid->bit_length = 8;
            pid->value_type = CANdbValueType::unsigned_int;
            pid->is_multiplexor = true;
            pid->update_conversion_kind();
            message->add_signal(std::move(pid));
        }
        for (const DiagDtoEntry& entry : list.entries) {
            auto signal = std::make_unique<CANdbSignal>();
            const PhCoding* coding = entry.entity ? DiagValueCodec::value_coding(*entry.entity) : nullptr;
            if (entry.entity)
                describe(*signal, *entry.entity, coding);
            // The time stamp stands between the identification field and the data of a list's first ODT.
            const uint32_t stamp = entry.odt == 0 ? list.timestamp_size : 0;
            signal->bit_length = 8 * entry.size;
            // With a header of 1 byte, a time stamp of 2 and offset 0, an entry of ODT 0 starts at
            // bit 8 * 3 = 24; in a later ODT the same offset gives bit 8.
            signal->start_bit = 8 * (header_size + stamp + entry.offset);
            // The byte order in which the interface decodes the entry: the entity's own, else the protocol's.
            const PhByteOrder order = entry.entity && entry.entity->byte_order != PhByteOrder::undefined
                                          ? entry.entity->byte_order
                                          : byte_order;
            // An order that is undefined on both sides also takes this branch.
            if (order != PhByteOrder::little_endian) {
                signal->motorola = true;
                // Moves the start to the entry's last byte, which holds the least significant bits
                // in big endian order: 16 bits at 24 start at 24 + 16 - 8 = 32.
                signal->start_bit += signal->bit_length - 8;
            }
            signal->value_type = value_type(coding);
            // ODTs of a list have consecutive PIDs: with first PID 4, ODT 2 is sent as 6.
            signal->multiplex_value = int64_t(entry.odt) + list.first_pid;
            signal->update_conversion_kind();
            message->add_signal(std::move(signal));
        }
    }
    return cluster;
}

void DiagSetupFiles::write_dto_database(std::span<const DiagDtoList> lists, uint32_t header_size,
                                        PhByteOrder byte_order, const QString& dbc_file) const
{
    if (dbc_file.isEmpty())
        return;
    save_database(*dto_database(lists, header_size, byte_order), dbc_file, tr("Writing DBC file '%1'"));
}

DiagGeneratedScript::DiagGeneratedScript(uint32_t transmit_id, uint32_t receive_id)
{
    head_ = "// Setup XCP/CPP Measurement\n\nconst\n";
    // Printed as signed numbers, so an identifier with bit 31 set appears negative.
    append(head_, "  C_TXID = %d;\n  C_RXID = %d;\n", int32_t(transmit_id), int32_t(receive_id));
    head_ += "endconst;\n\n";
}

void DiagGeneratedScript::add_frame(std::span<const uint8_t, 8> data)
{
    std::string row;
    // Column 0 is the frame length and columns 1 to 8 are the data; the script made by text reads
    // them by these positions.
    append(row, "    (%d, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x, 0x%02x)", 8, data[0], data[1],
           data[2], data[3], data[4], data[5], data[6], data[7]);
    rows_.push_back(std::move(row));
}

std::string DiagGeneratedScript::text() const
{
    std::string text = head_ + "const\n";
    if (rows_.empty())
        return text;
    append(text, "  C_NTX = %d;\n", int(rows_.size()));
    // One row more than C_NTX: the zero row at the end lets each frame's row end in a comma. The
    // script stops at C_NTX and does not send it.
    append(text, "  int txdata [%d] [9] = {\n", int(rows_.size() + 1));
    for (const std::string& row : rows_)
        text += row + ",\n";
    text += "    (0, 0, 0, 0, 0, 0, 0, 0, 0)\n  };\nendconst;\n\n\n";
    text += "var\n  int run;\n  int txindex;\n  int wait_for_response;\n\n  int poll;\n  int counter;\n"
            "  int value;\n  int size;\n  int n;\n\nendvar;\n\n";
    text += "  txindex := 0;\n  run := 1;\n  wait_for_response := 0;\n\n  can_add_id (C_RXID);\n\n";
    text += "  while(run)\n    if (txindex < C_NTX ) then\n      can_tx_msg.id   := C_TXID;\n"
            "      can_tx_msg.len  := txdata [txindex] [0];\n";
    for (int k = 0; k < 8; ++k)
        append(text, "      can_tx_msg.b[%d] := txdata [txindex] [%d];\n", k, k + 1);
    text += "\n      can_transmit;\n\n      txindex := txindex + 1;\n\n";
    // The script polls up to ten times per frame and waits 10 ms after each poll but the last, so
    // about 90 ms. A response sets the counter to 0 and ends the loop early.
    text += "      wait_for_response := 10;\n      response_ok := 0;\n      while(wait_for_response > 0)\n"
            "        wait_for_response := wait_for_response - 1;\n\n";
    text += "        while (can_receive)\n          if (can_rx_msg.id == C_RXID) then\n"
            "            response_ok := 1;\n            wait_for_response := 0;\n          endif\n        ENDWHILE\n\n";
    text += "        if (wait_for_response > 0) then\n          WAIT_MS (10);\n        endif\n      ENDWHILE\n\n";
    // A frame without a response ends the replay, so later set-up frames are not sent after a
    // missing one.
    text += "      if (response_ok == 0) then\n        run := 0;\n      endif\n\n    endif\n\n  ENDWHILE\n\n\n\n\n\n";
    return text;
}
