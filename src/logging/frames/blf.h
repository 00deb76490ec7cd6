#pragma once

#include "logging/frames/inflater.h"
#include "logging/frames/log_input.h"

#include <vector>

/// One object of a BLF file. Its data lasts until the next one is asked for.
struct BlfObjectRecord {
    uint32_t type = 0;
    uint64_t time_us = 0;
    std::string_view data; ///< what follows the object's header
};

/// Reads the block structure of a BLF file, unpacks its containers and delivers their objects one by one.
class Blf {
public:
    /// The input stands at the start of the file.
    explicit Blf(LogInput& input) : input_(input) {}

    /// `EndOfFile` also for a file that was cut short, `ReadError` for a damaged one. Both stay.
    LogFileError next_object(BlfObjectRecord& record);
    /// For a caller that finds an object malformed: nothing further is delivered.
    void fail() { status_ = LogFileError::ReadError; }

private:
    /// Takes an object out of the unpacked bytes; empty when the next one is not all there.
    std::string_view take_unpacked_object();
    /// Reads a block of the file. Answers it when it is an object outside any container.
    std::string_view read();
    void read_file_header();
    void unpack_container(std::string_view data);
    bool inflate_container(std::string_view packed, std::size_t unpacked_size);
    /// Room for so many further unpacked bytes, behind those not yet delivered, which move to the front.
    char* unpacked_room(std::size_t size);
    void end_within_a_block();

    LogInput& input_;
    LogFileError status_ = LogFileError::Success;
    bool has_stated_size_ = false; ///< the file is as long as its header says, so it was not cut
    Inflater inflater_;
    std::vector<char> unpacked_;   ///< only grows, so that it is filled with zeros only then
    std::size_t unpacked_end_ = 0; ///< behind the unpacked bytes
    std::size_t position_ = 0;     ///< of the next object in them
};
