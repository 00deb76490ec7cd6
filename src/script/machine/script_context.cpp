#include "script/machine/script_context.h"

#include <cstdio>

void ScriptContext::output(std::string_view text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stdout);
}
