#pragma once

#include <span>

/// A host function as a plug-in receives it.
struct ZelDllFunction {
    int id;
    void (*address)();
};

/// Every host function, in the order in which a plug-in gets them: its properties first.
std::span<const ZelDllFunction> dll_host_functions();
