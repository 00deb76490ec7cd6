#pragma once

#include "interfaces/runtime_host.h"

#include <QStringList>

class PhWorkspace;

/// What a FlexRay interface can take from the global descriptions.
struct FrFibexChoices {
    QStringList clusters;                  ///< "layer::cluster" of each FlexRay cluster
    QStringList controllers;               ///< "layer::ECU::controller" of each FlexRay controller
    std::vector<ZelFibexChannel> channels; ///< the channels of the FlexRay clusters
};

/// Empty without a workspace.
FrFibexChoices fibex_choices(const PhWorkspace* workspace);
