#pragma once

#include "logging/signals/file_pair_writer.h"
#include "logging/signals/no_value_rule.h"

/// A text header in the DAT format and a ".d01" file of 64-bit floating-point records.
class DatWriter : public FilePairWriter {
public:
    static constexpr const char* format_name = "DIAdem/DAT";

    DatWriter();

    bool writeHeader() override;
    bool writeRow() override;
    bool writeTrailer() override;
    bool time_implicit() const override { return time_implicit_.to_bool(); }

    /// What stands in the file for a missing sample.
    double novalue_value() const;

private:
    int requested_interval() const override { return time_interval_.to_int(); }

    std::string time_block() const;
    std::string channel_block(const OutputChannel& channel, int position) const;
    /// The position of a column in the record counts from 1.
    std::string storage_entries(int position) const;

    NoValueRule rule_{*this};
    const OutputOption& novalue_value_ = add_option("novalue_value", 0.0);
    const OutputOption& use_standard_novalue_ = add_option("novalue_use_diadem_default", true);
    const OutputOption& time_implicit_ = add_option("time_implicit", true);
    const OutputOption& time_start_ = add_option("time_start", 0);
    const OutputOption& time_interval_ = add_option("time_interval", 10);

    std::string record_;
};
