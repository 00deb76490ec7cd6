/*
 * Keeps a header file and a data file open together. open() derives the data path from the
 * header's name, opens the header through the base class and then the data file. Records go to the
 * data file and are counted, while descriptions go to the header.
 */
#include "logging/signals/file_pair_writer.h"

#include "logging/signals/output_encoding.h"

FilePairWriter::FilePairWriter(QString data_extension) : data_extension_(std::move(data_extension)) {}

OutputResult FilePairWriter::open()
{
    close();
    row_count_ = 0;
    data_path_ = file_name_parts().base + '.' + data_extension_;
    // With the data extension "dat", a header named "run.dat" gives the same path twice and is
    // refused.
    if (data_path_ == file_name())
        return OutputResult::cannot_open; // the two files would overwrite each other

    if (const OutputResult result = OutputWriter::open(); result != OutputResult::ok)
        return result;
    if (!data_file_.open(data_path_)) {
        // The header file is already open here and must not stay open alone.
        close();
        return OutputResult::cannot_open;
    }
    return OutputResult::ok;
}

OutputResult FilePairWriter::close()
{
    const OutputResult header_result = OutputWriter::close();
    // The header's result stands unless closing the data file fails; a data file that is not open
    // counts as closed.
    return !data_file_.is_open() || data_file_.close() ? header_result : OutputResult::write_failed;
}

bool FilePairWriter::flush()
{
    return OutputWriter::flush() && data_file_.flush();
}

bool FilePairWriter::write_record(std::string_view record)
{
    if (!data_file_.write(record))
        return false;
    ++row_count_;
    return true;
}

bool FilePairWriter::write_description(std::string_view bytes)
{
    return file().write(bytes) && flush();
}

std::string FilePairWriter::data_file_name() const
{
    return to_8bit(data_path_.section('/', -1));
}
