/* Counts frames and timer expiries, for measuring what the host adds around a plug-in. */
#include <zel_plugin.h>

#include <stdint.h>

static ZelDllContext* context;
static ZelApiTimerCreate timer_create;
static ZelApiTimerStart timer_start;
static volatile uint64_t frames;
static volatile uint64_t expiries;

ZEL_PLUGIN_EXPORT void zelOnOpenInternal(ZelDllContext* given)
{
    context = given;
}

ZEL_PLUGIN_EXPORT void zelOnSetFunPtr(int id, void (*function)(void))
{
    if (id == ZEL_API_TIMER_CREATE)
        timer_create = (ZelApiTimerCreate)function;
    else if (id == ZEL_API_TIMER_START)
        timer_start = (ZelApiTimerStart)function;
}

ZEL_PLUGIN_EXPORT void zelOnOpen(void) {}
ZEL_PLUGIN_EXPORT void zelOnClose(void) {}
ZEL_PLUGIN_EXPORT void zelOnStart(void) {}
ZEL_PLUGIN_EXPORT void zelOnStop(void) {}

ZEL_PLUGIN_EXPORT void zelOnCanMessage(int channel, unsigned flags, unsigned id, int length,
                                       const unsigned char* data)
{
    (void)channel, (void)flags, (void)id, (void)length, (void)data;
    frames = frames + 1;
}

static void on_expiry(void* user)
{
    (void)user;
    expiries = expiries + 1;
}

/* For the benchmark, which finds these with dlsym. */
ZEL_PLUGIN_EXPORT uint64_t counter_frames(void)
{
    return frames;
}

ZEL_PLUGIN_EXPORT uint64_t counter_expiries(void)
{
    return expiries;
}

/* Starts that many timers of interval ms that run until the measurement stops; the count that were started. */
ZEL_PLUGIN_EXPORT int counter_start_timers(int count, unsigned interval)
{
    int started = 0;
    for (int i = 0; i < count; ++i) {
        const int timer = timer_create(context, on_expiry, 0);
        if (timer > 0 && timer_start(context, timer, interval, 0xffffffffu) == 0)
            ++started;
    }
    return started;
}
