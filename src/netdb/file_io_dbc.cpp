/*
 * Loads DBC text through the base class and the DBC parser, and saves by making the whole text in
 * memory before the file is written.
 */
#include "netdb/file_io_dbc.h"

#include "base/utf8.h"
#include "netdb/dbc/parser.h"
#include "netdb/dbc/writer.h"
#include "netdb/text_encoding.h"
#include "platform/output_file.h"

int CANdbFileIoDbc::load(CANdbCluster& cluster)
{
    return load_text(cluster, dbc::parse);
}

int CANdbFileIoDbc::save(const CANdbCluster& cluster)
{
    if (file_name().empty())
        return failure;
    const QByteArray bytes = encode_database_text(dbc::write(cluster, *this));
    QString reason;
    if (!platform::write_file_atomically(QString::fromStdString(file_name()), as_view(bytes), &reason)) {
        error(0, tr("Unable to write the file: %1").arg(reason));
        return file_error;
    }
    return success;
}
