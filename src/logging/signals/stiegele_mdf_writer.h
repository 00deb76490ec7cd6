#pragma once

#include "logging/signals/file_pair_writer.h"

#include <chrono>

/// A binary header of typed blocks and a ".dta" file of fixed-size records. Unrelated to the MDF frame log.
class StiegeleMdfWriter : public FilePairWriter {
public:
    static constexpr const char* format_name = "Stiegele/MDF";

    StiegeleMdfWriter();

    bool writeHeader() override;
    bool writeRow() override;
    bool writeTrailer() override;
    bool time_implicit() const override { return true; }

private:
    int requested_interval() const override { return time_interval_.to_int(); }

    const OutputOption& default_value_ = add_option("default_value", 0.0);
    const OutputOption& time_start_ = add_option("time_start", 0); // stored only
    const OutputOption& time_interval_ = add_option("time_interval", 10);
    const OutputOption& time_channel_ = add_option("time_channel", false);

    std::chrono::local_seconds started_at_;
    std::string record_;
};
