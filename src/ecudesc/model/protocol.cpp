#include "ecudesc/model/protocol.h"

PhDaqList* PhDaqCapabilities::find_daq_list(int number) const
{
    for (PhDaqList* list : daq_lists) {
        if (list->number && list->number->to_int() == number)
            return list;
    }
    return nullptr;
}

PhDaqCapabilities& PhTransport::daq_capabilities()
{
    if (!daq_capabilities_)
        daq_capabilities_ = ph_new<PhDaqCapabilities>();
    return *daq_capabilities_;
}

PhTransport* PhProtocol::find_transport(PhTransportType type) const
{
    for (PhTransport* transport : transports) {
        if (transport->transport_type == type)
            return transport;
    }
    return nullptr;
}
