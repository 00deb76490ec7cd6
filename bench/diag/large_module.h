#pragma once

#include <QByteArray>
#include <QString>

/// An A2L project of one module "Body" with that many measurements, each with a description, and the raster "fast".
inline QByteArray large_a2l_module(int entity_count)
{
    QByteArray text = R"(ASAP2_VERSION 1 61
/begin PROJECT Vehicle ""
/begin MODULE Body ""
/begin IF_DATA XCP /begin DAQ DYNAMIC 1 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE
IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 7 OVERLOAD_INDICATION_PID
/begin EVENT "fast" "fast" 1 DAQ 1 10 6 0 /end EVENT /end DAQ /end IF_DATA
)";
    for (int index = 0; index < entity_count; ++index) {
        text += QString::asprintf("/begin MEASUREMENT sig_%05d \"Body value %d of group %d\" SWORD NO_COMPU_METHOD 0 0 "
                                  "-100 100 ECU_ADDRESS 0x%x /end MEASUREMENT\n",
                                  index, index, index % 97, 0x40000 + 2 * index)
                    .toLatin1();
    }
    return text + "/end MODULE\n/end PROJECT\n";
}
