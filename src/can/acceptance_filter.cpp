#include "can/acceptance_filter.h"

#include "base/number_text.h"
#include "config/config_group.h"

bool CanAcceptanceFilter::differs(const CanAcceptanceFilter& other) const
{
    return code != other.code || mask != other.mask || extended_id != other.extended_id || block_all != other.block_all;
}

void CanAcceptanceFilter::read_configuration(const PnxConfigGroup& group)
{
    extended_id = group.read_bool("extended_id");
    block_all = group.read_bool("block_all");
    code = uint32_t(group.read_int("code"));
    mask = uint32_t(group.read_int("mask"));
    active = group.read_bool("active", true);
}

void CanAcceptanceFilter::write_configuration(PnxConfigGroup& group) const
{
    group.write_bool("extended_id", extended_id);
    group.write_bool("block_all", block_all);
    group.write_int("code", int(code));
    group.write_int("mask", int(mask));
    group.write_bool("active", active);
}

QString CanAcceptanceFilter::describe_html() const
{
    constexpr int digits = 8;
    return tr("<li>Code: %1</li>").arg(hex_text(code, digits)) + tr("<li>Mask: %1</li>").arg(hex_text(mask, digits)) +
           tr("<li>Block all: %1</li>").arg(block_all ? tr("Yes") : tr("No"));
}
