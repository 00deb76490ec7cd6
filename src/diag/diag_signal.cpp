/*
 * Finds a signal's display unit by way of its bound entity's coding; the string is empty when any
 * link is missing.
 */
#include "diag/diag_signal.h"

QString DiagSignal::unit() const
{
    const PhEntity* bound = entity();
    const PhCoding* coding = bound ? bound->coding.get() : nullptr;
    if (!coding)
        return {};
    const PhUnit* unit = coding->conversion && coding->conversion->unit ? coding->conversion->unit.get() : nullptr;
    if (!unit)
        unit = coding->unit;
    return unit ? QString::fromUtf8(unit->display.c_str()) : QString();
}
