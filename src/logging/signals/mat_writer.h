#pragma once

#include "logging/signals/no_value_rule.h"
#include "logging/signals/output_writer.h"
#include "logging/signals/row_store.h"

class MatEncoder;

/// What becomes of cells that are not a number. The numbers are stored in configurations.
enum class MatNanMode { cut_off = 0, keep = 1, replace = 2 };

/// A MAT-file of level 5: a structure "header" and one structure a channel. The format stores whole columns, so the
/// rows stay in memory until writeTrailer().
class MAT : public OutputWriter {
public:
    static constexpr const char* format_name = "MatlabL5/DAT";

    OutputResult close() override;
    bool writeHeader() override;
    bool writeRow() override;
    bool writeTrailer() override;
    bool time_implicit() const override { return time_implicit_.to_bool(); }

    /// What stands in a row for a missing sample.
    double novalue_value() const;

private:
    int requested_interval() const override { return time_interval_.to_int(); }

    MatNanMode nan_mode() const { return MatNanMode(nan_mode_.to_int()); }
    QString display_name(const OutputChannel& channel) const;
    size_t first_written_row() const;
    void write_metadata(MatEncoder& encoder) const;
    void write_channel(MatEncoder& encoder, size_t index, const QString& variable, size_t first_row) const;
    /// Returns the smallest and the largest value.
    std::pair<double, double> write_column(MatEncoder& encoder, size_t column, size_t first_row) const;

    NoValueRule rule_{*this};
    const OutputOption& nan_mode_ = add_option("nan_mode", int(MatNanMode::cut_off));
    const OutputOption& nan_value_ = add_option("nan_value", 0.0);
    const OutputOption& time_implicit_ = add_option("time_implicit", false);
    const OutputOption& time_start_ = add_option("time_start", 0); // stored only
    const OutputOption& time_interval_ = add_option("time_interval", 10);
    const OutputOption& start_date_ = add_option("hstart_date", QString("1.1.2013"));
    const OutputOption& start_time_ = add_option("hstart_time", QString("12:13:01"));
    const OutputOption& full_signal_names_ = add_option("full_signal_names", false);

    RowStore rows_; // a cell for each channel, then the time
};
