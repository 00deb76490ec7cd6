#include "flexray/dialogs/fibex_choices.h"

#include "ecudesc/model/workspace.h"

namespace {

QString name_of(const PhElement& element)
{
    return QString::fromUtf8(element.name().c_str());
}

} // namespace

FrFibexChoices fibex_choices(const PhWorkspace* workspace)
{
    FrFibexChoices choices;
    if (!workspace)
        return choices;
    for (const PhLayer* layer : workspace->layers) {
        const QString layer_name = name_of(*layer);
        for (const PhCluster* cluster : layer->clusters) {
            if (cluster->protocol_type != PhBusType::flexray)
                continue;
            choices.clusters.append(layer_name + "::" + name_of(*cluster));
            for (const PhChannel* channel : cluster->channels())
                choices.channels.push_back({layer_name, name_of(*channel)});
        }
        for (const PhEcu* ecu : layer->ecus) {
            for (const PhController* controller : ecu->controllers) {
                const PhChannel* channel = controller->channel.get();
                if (channel && channel->protocol_type == PhBusType::flexray)
                    choices.controllers.append(layer_name + "::" + name_of(*ecu) + "::" + name_of(*controller));
            }
        }
    }
    return choices;
}
