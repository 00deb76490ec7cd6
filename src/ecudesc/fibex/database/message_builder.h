#pragma once

#include "ecudesc/model/layer.h"
#include "netdb/message.h"

#include <utility>

namespace fibex {

/// Makes one database message of each frame triggering, with the signals of the frame and of the PDUs in it.
class MessageBuilder {
public:
    /// False if the channel is beyond all reason. Frames and PDUs are shared, so that a small file can describe
    /// more signals than memory holds.
    bool add_channel(const PhChannel& channel, PhStartBit big_endian_start_bit);

    std::vector<std::unique_ptr<CANdbMessage>> take_messages() { return std::exchange(messages_, {}); }

private:
    static constexpr std::size_t deepest_nesting = 32;
    static constexpr int most_members = 1'000'000;
    static constexpr std::size_t most_text_size = 100'000'000;

    bool add_message(const PhFrameTriggering& triggering, PhBusType bus);
    bool add_signals(CANdbMessage& message, const PhStructure& structure, int64_t first_bit);
    std::unique_ptr<CANdbSignal> make_signal(const PhParameter& member, int64_t position) const;
    bool count_text(std::size_t size);

    std::vector<std::unique_ptr<CANdbMessage>> messages_;
    std::vector<const PhStructure*> open_structures_; ///< the frame's and the PDUs around the member at hand
    PhStartBit big_endian_start_bit_ = PhStartBit::least_significant;
    int member_count_ = 0;
    std::size_t text_size_ = 0;
};

} // namespace fibex
