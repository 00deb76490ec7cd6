#include "interfaces/frame_subscriber.h"

void ZelFrameSubscriberList::dispatch(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record,
                                      const ZelFrameKey& key)
{
    for_each([&](ZelFrameSubscriber& subscriber) {
        if (subscriber.key() == key)
            subscriber.receive(data, time, record);
    });
}
