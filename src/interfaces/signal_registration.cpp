#include "interfaces/signal_registration.h"

#include "interfaces/signal.h"

#include <algorithm>

ZelSignalRegistration::ZelSignalRegistration(ZelSignal& signal) : signal_(&signal)
{
    signal.registration_ = this;
}

ZelSignalRegistration::~ZelSignalRegistration()
{
    if (signal_)
        signal_->registration_ = nullptr;
}

void ZelSignalRegistration::add_consumer(std::shared_ptr<ZelSignalConsumer> consumer)
{
    if (std::ranges::any_of(links_, [&](const auto& link) { return link->consumer == consumer; }))
        return;

    std::atomic<Link*>& chain_end = links_.empty() ? first_ : links_.back()->next;
    links_.push_back(std::make_unique<Link>());
    links_.back()->consumer = std::move(consumer);
    chain_end = links_.back().get();
}

void ZelSignalRegistration::notify_consumers(const ZelSignalValue& value) const
{
    for (const Link* link = first_; link; link = link->next)
        link->consumer->process_value(value);
}
