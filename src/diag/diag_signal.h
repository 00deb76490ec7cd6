#pragma once

#include "ecudesc/model/entity.h"
#include "interfaces/signal.h"

/// A signal that the diagnostics interface made from an entity of its description.
///
/// The reference changes only on the GUI thread between measurements; during one the interface's and the bus's
/// threads read it.
class DiagSignal : public ZelSignal {
public:
    using ZelSignal::ZelSignal;

    /// Null while the signal is unbound.
    const PhRef<PhEntityRef>& entity_ref() const { return entity_ref_; }
    void set_entity_ref(PhRef<PhEntityRef> reference) { entity_ref_ = std::move(reference); }
    /// The bound entity, or null.
    PhEntity* entity() const { return entity_ref_ ? entity_ref_->entity.get() : nullptr; }

    /// The conversion's unit, else the coding's.
    QString unit() const override;

private:
    PhRef<PhEntityRef> entity_ref_;
};
