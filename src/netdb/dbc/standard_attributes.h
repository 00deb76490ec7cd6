#pragma once

class CANdbCluster;

namespace dbc {

/// Gives effect to the attributes that have an agreed meaning. Long names replace the shortened ones, and their
/// attributes go; the frame format and the protocol type mark J1939 and CAN FD messages.
void apply_standard_attributes(CANdbCluster& cluster);

} // namespace dbc
