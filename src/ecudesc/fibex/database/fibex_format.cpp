#include "ecudesc/fibex/database/fibex_format.h"

#include "ecudesc/fibex/database/message_builder.h"
#include "ecudesc/model/workspace.h"
#include "netdb/cluster.h"
#include "netdb/fibex_reference.h"
#include "netdb/file_format.h"

std::string FibexFormat::reference(const PhLayer& layer, const PhChannel& channel)
{
    return std::string(fibex_reference_prefix) + layer.name().str() + "::" + channel.name().str();
}

int FibexFormat::load(CANdbCluster& cluster)
{
    if (!model_)
        return is_loaded() ? success : failure;

    std::vector<const PhChannel*> channels;
    fibex::MessageBuilder builder;
    for (const PhLayer* layer : model_->layers) {
        const PhChannel* channel = find_channel(*layer);
        if (!channel)
            continue;
        if (!builder.add_channel(*channel, layer->big_endian_start_bit)) {
            error(0, tr("The frames of the channel hold too many signals or too deeply nested PDUs."));
            return failure;
        }
        channels.push_back(channel);
    }

    for (const PhChannel* channel : channels) {
        if (channel->protocol_type == PhBusType::flexray)
            cluster.set_sub_index_mode(true);
        cluster.set_name(channel->name().str());
        set_loaded();
    }
    for (auto& message : builder.take_messages())
        cluster.add_message(std::move(message));
    return is_loaded() ? success : failure;
}

const PhChannel* FibexFormat::find_channel(const PhLayer& layer) const
{
    if (file_name().empty())
        return nullptr;
    for (const PhChannel* channel : layer.channels) {
        if (channel->name() == file_name() || reference(layer, *channel) == file_name())
            return channel;
    }
    return nullptr;
}

void register_fibex_format()
{
    CANdbFileFormat::add({.name = "FIBEX",
                          .filter = "Fibex Files",
                          .description = "Description of CAN network traffic in Fibex format",
                          .extension = "fibex",
                          .flags = CANdbFileFormat::readable,
                          .factory = [] { return std::make_unique<FibexFormat>(); }});
}
