/*
 * Gives the base host its behaviour: it prints to stdout and sleeps on the calling thread.
 */
#include "script/machine/script_context.h"

#include <cstdio>
#include <thread>

void ScriptContext::output(std::string_view text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stdout);
}

bool ScriptContext::sleep(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
    return true;
}
