#include "ecudesc/model/network.h"

PhCluster::~PhCluster()
{
    for (PhChannel* channel : channels_) {
        if (channel->cluster_ == this)
            channel->cluster_ = nullptr;
    }
}

void PhCluster::add_channel(PhChannel* channel)
{
    channels_.append(channel);
    if (channel)
        channel->cluster_ = this;
}
