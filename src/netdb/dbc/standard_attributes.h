#pragma once

#include "netdb/dbc/keywords.h"

#include <array>

class CANdbCluster;

namespace dbc {

/// Indexed by `Object`: true for the kinds of object that may have a long name among their attributes. A reader
/// knows which attributes it has read; where none held a long name, the objects of that kind need no look.
using LongNameKinds = std::array<bool, long_name_attributes.size()>;

/// Gives effect to the attributes that have an agreed meaning. Long names replace the shortened ones, and their
/// attributes go; the frame format and the protocol type mark J1939 and CAN FD messages.
void apply_standard_attributes(CANdbCluster& cluster, const LongNameKinds& long_names);

} // namespace dbc
