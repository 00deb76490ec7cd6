#pragma once

#include "ecudesc/model/entity.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CANdbCluster;
class ZelSignalIf;

/// One measured element of a DAQ list as the ECU was set up to send it.
struct DiagDtoEntry {
    uint32_t size = 0;
    uint32_t odt = 0;
    uint32_t offset = 0; ///< behind the identification field
    PhRef<PhEntity> entity;
};

/// One DAQ list as the ECU was set up to send it.
struct DiagDtoList {
    int daq_number = -1; ///< -1 for none
    uint32_t first_pid = 0;
    bool first_pid_preset = false;
    uint32_t dto_identifier = 0; ///< with bit 31 for an extended one
    uint32_t timestamp_size = 0; ///< in front of the data of the first ODT; 0 without time stamps
    std::vector<DiagDtoEntry> entries;
};

/// The files with which other tools repeat or decode a measurement of the diagnostics interface. They are written
/// with line feeds and without regard to the locale; a file that cannot be written is named in an error line.
class DiagSetupFiles {
    Q_DECLARE_TR_FUNCTIONS(DiagSetupFiles)

public:
    explicit DiagSetupFiles(const ZelSignalIf& log) : log_(log) {}

    /// The measured references as an address table, and packed into CAN messages from msg_100 on as a DBC file.
    /// Either name may be empty.
    void write_address_table(const PhList<PhEntityRef>& references, const QString& table_file,
                             const QString& dbc_file) const;

    /// The first PID of each list that the ECU chose.
    void write_supplementary_file(std::span<const DiagDtoList> lists, const QString& file_name) const;

    /// The DTOs of the lists, one message for each identifier, multiplexed by the PID.
    /// `header_size` is the size of the identification field; `byte_order` the protocol's.
    void write_dto_database(std::span<const DiagDtoList> lists, uint32_t header_size, PhByteOrder byte_order,
                            const QString& dbc_file) const;

    /// The CAN database of `write_dto_database`, for tests of its layout.
    static std::unique_ptr<CANdbCluster> dto_database(std::span<const DiagDtoList> lists, uint32_t header_size,
                                                      PhByteOrder byte_order);

    /// A name that DBC files accept: every character that may not stand in one becomes "_".
    static std::string dbc_name(std::string_view name);

    /// Replaces the file by the text; false, after an error line, when that fails.
    bool save_text(const QString& file_name, std::string_view text) const;

private:
    void save_database(const CANdbCluster& cluster, const QString& dbc_file, const QString& announcement) const;

    const ZelSignalIf& log_;
};

/// The script with which a device on the bus repeats the set-up: the frames sent while it is open, replayed one by
/// one, each waiting for a response.
class DiagGeneratedScript {
public:
    DiagGeneratedScript(uint32_t transmit_id, uint32_t receive_id);

    void add_frame(std::span<const uint8_t, 8> data);
    std::size_t frame_count() const { return rows_.size(); }
    /// The whole text.
    std::string text() const;

private:
    std::string head_;
    std::vector<std::string> rows_;
};
