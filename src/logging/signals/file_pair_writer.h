#pragma once

#include "logging/signals/output_writer.h"

/// A format of two files: the one the user named describes the channels, a data file beside it takes the rows.
class FilePairWriter : public OutputWriter {
public:
    OutputResult open() override;
    OutputResult close() override;
    bool flush() override;

protected:
    /// The extension is given without the dot.
    explicit FilePairWriter(QString data_extension);

    /// Appends a row to the data file and counts it.
    bool write_record(std::string_view record);
    /// Appends to the header file and hands both files to the system.
    bool write_description(std::string_view bytes);

    uint64_t row_count() const { return row_count_; }
    /// Without the directory.
    std::string data_file_name() const;

private:
    QString data_extension_;
    QString data_path_;
    platform::OutputFile data_file_;
    uint64_t row_count_ = 0;
};
