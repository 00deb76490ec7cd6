#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>

class PnxConfigGroup;

/// Lets the identifiers pass that equal `code` in the bits which are set in `mask`.
struct CanAcceptanceFilter {
    Q_DECLARE_TR_FUNCTIONS(CanAcceptanceFilter)

public:
    uint32_t code = 0;
    uint32_t mask = 0;
    bool extended_id = false;
    bool block_all = false;
    bool active = true; ///< an inactive filter lets everything pass

    bool operator==(const CanAcceptanceFilter&) const = default;
    /// Does not compare `active`.
    bool differs(const CanAcceptanceFilter& other) const;

    bool accepts(uint32_t id) const { return !active || (!block_all && ((id ^ code) & mask) == 0); }

    void read_configuration(const PnxConfigGroup& group);
    void write_configuration(PnxConfigGroup& group) const;

    /// The code, the mask and the blocking as HTML list items, for the description of an interface.
    QString describe_html() const;
};
