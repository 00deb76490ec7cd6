#pragma once

#include "logging/signals/output_writer.h"

#include <array>
#include <optional>

/// An RPC III time history: a header of keyword and value pairs, then frames of 16-bit samples.
class Rpc3Writer : public OutputWriter {
public:
    static constexpr const char* format_name = "RPCIII";

    OutputResult close() override;
    bool writeHeader() override;
    bool writeRow() override;
    bool writeTrailer() override;
    bool time_implicit() const override { return true; }

    /// The sampling period that the options ask for, in seconds. Rows follow it to the nearest millisecond.
    double sample_interval() const;

private:
    static constexpr size_t points_per_frame = 1024;

    struct Rpc3ChannelState {
        using Limits = std::pair<double, double>; // the smallest and the largest value

        double scale = 1.0;
        std::optional<Limits> limits = {};
        std::array<int16_t, points_per_frame> frame = {};
    };

    int requested_interval() const override;

    bool has_nominal_frequency() const;
    std::string header() const;
    bool flush_frame();

    const OutputOption& default_value_ = add_option("default_value", 0.0);
    const OutputOption& all_must_be_valid_ = add_option("all_channels_must_be_valid", false);
    const OutputOption& time_interval_ = add_option("time_interval", 5);
    const OutputOption& time_frequency_ = add_option("time_frequency", 204.8);
    const OutputOption& time_has_frequency_ = add_option("time_has_frequency", false);

    std::vector<Rpc3ChannelState> states_;
    std::string date_;
    std::string frame_bytes_;
    size_t fill_ = 0;
    int64_t frame_count_ = 0;
};
