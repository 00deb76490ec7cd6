#include "script/library/builtins.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace {

std::tm local_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm time{};
    localtime_r(&now, &time);
    return time;
}

void get_local(ScriptCall& call)
{
    const std::tm time = local_time();
    size_t element = 0;
    for (const int field : {time.tm_sec, time.tm_min, time.tm_hour, time.tm_mday, time.tm_mon, time.tm_year,
                            time.tm_wday, time.tm_yday, time.tm_isdst})
        call.write_int(0, field, element++);
}

void get_local_string(ScriptCall& call)
{
    const std::tm time = local_time();
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&time, "%a %b %e %H:%M:%S %Y");
    call.set_text(0, text.view());
}

template <typename Unit>
void sleep_for(ScriptCall& call)
{
    const Unit time(call.get_int(0));
    if (time > Unit::zero() && !call.context().sleep(time))
        call.interrupt_run();
}

} // namespace

ScriptNativeTable time_builtins()
{
    return {
        {"sleep", sleep_for<std::chrono::seconds>},
        {"sleep_1ms", sleep_for<std::chrono::milliseconds>},
        {"timeGetLocal", get_local},
        {"timeGetLocalString", get_local_string},
    };
}
