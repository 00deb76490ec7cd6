/*
 * Loads an LDF in two steps: the text becomes a description, and that fills the cluster.
 */
#include "netdb/file_io_ldf.h"

#include "netdb/ldf/builder.h"
#include "netdb/ldf/parser.h"

int CANdbFileIoLdf::load(CANdbCluster& cluster)
{
    return load_text(cluster, [](std::string_view text, CANdbCluster& contents, const CANdbFileIo& io) {
        ldf::build_cluster(ldf::parse(text, io), contents, io);
    });
}
