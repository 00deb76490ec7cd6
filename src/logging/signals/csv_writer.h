/*
 * Declares the CSV writer, whose settings are options registered by name with default values and
 * whose state is the line buffer and the counters of the file series. The options are held as
 * references, so the methods read their present values whenever they run.
 */
#pragma once

#include "logging/signals/csv_line.h"
#include "logging/signals/output_writer.h"

/// One text line a row, the time first. With a size or row limit the rows go to a series of numbered files.
class CsvWriter : public OutputWriter {
public:
    static constexpr const char* format_name = "CSV";

    OutputResult open() override;
    bool writeHeader() override;
    bool writeRow() override;
    bool writeTrailer() override;
    bool time_implicit() const override { return time_implicit_.to_bool(); }

private:
    int requested_interval() const override { return time_interval_.to_int(); }

    CsvLine::Style line_style() const;
    QString column_label(const OutputChannel& channel) const;
    OutputResult open_current_file();
    bool write_values();
    bool is_file_full();
    bool start_next_file();

    // The names given to add_option() are the ones the options dialog binds its fields to, so a
    // renamed option has to be renamed there too.
    const OutputOption& add_comment_ = add_option("add_comment", false);
    const OutputOption& limit_rows_ = add_option("limit_maximum_number_of_messages", false);
    const OutputOption& limit_size_ = add_option("limit_maximum_file_size", false);
    const OutputOption& repeat_value_ = add_option("repeat_value", false);
    const OutputOption& include_statistics_ = add_option("include_csv_statistics", false); // stored only
    const OutputOption& include_markers_ = add_option("include_text_markers", false);      // stored only
    const OutputOption& full_signal_names_ = add_option("full_signal_names", false);
    const OutputOption& comma_ = add_option("comma", false);
    const OutputOption& comment_ = add_option("comment", QString());
    // A text and not a single character, so a separator may have several characters.
    const OutputOption& separator_ = add_option("column_separator", QString(";"));
    const OutputOption& closing_separator_ = add_option("add_separator_to_end_of_line", false);
    const OutputOption& maximum_signals_ = add_option("maximum_number_of_signals", 200); // stored only
    // CsvLine lowers values above 100 to 100.
    const OutputOption& decimal_places_ = add_option("decimal_places", 6);
    // Counted in units of 1024 bytes, and without effect unless limit_size_ is on.
    const OutputOption& maximum_kbytes_ = add_option("maximum_file_size", 1000);
    const OutputOption& maximum_rows_ = add_option("maximum_number_of_messages", 1000);
    // Stored as the number of the enumerator, so renumbering CsvTimeFormat would change the
    // meaning of stored options.
    const OutputOption& time_format_ = add_option("time_format", int(CsvTimeFormat::clock));
    const OutputOption& signal_format_ = add_option("signal_format", int(CsvSignalFormat::raw_decimal));
    const OutputOption& time_implicit_ = add_option("time_implicit", false);
    const OutputOption& time_interval_ = add_option("time_interval", 100);

    // Has a default style until open() replaces it.
    CsvLine line_;
    // Becomes part of the file name just when a row or size limit is on.
    int file_number_ = 0;
    // Starts again at 0 with each file and is compared with the row limit.
    int64_t rows_in_file_ = 0;
    // Starts again at 0 in open() alone and supplies the row counter column.
    int64_t rows_in_series_ = 0;
};
