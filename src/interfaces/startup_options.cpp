#include "interfaces/startup_options.h"

ZelStartupOptions& startup_options()
{
    static ZelStartupOptions options;
    return options;
}
