/*
 * A small plug-in: it answers every frame with the identifier 0x100 on its first channel with the same data under
 * 0x101, counts what it receives, and shows a timer, a menu, a log tab, a property and an action.
 *
 * Build and load:
 *
 *     cc -shared -fPIC -fvisibility=hidden -fno-gnu-unique -o echo.so echo.c
 *
 * with zel_plugin.h installed in /usr/local/include, then add a "DLL Interface" in the analyser and choose echo.so as
 * its DLL file.
 *
 * What it sees it publishes in environment variables, for panels and scripts:
 *   EchoFrames   frames received          EchoLength   data length of the last one
 *   EchoTicks    timer expiries           EchoGain     the property "Gain", read at the start
 *   EchoAction   the argument of the last "Pulse" action
 */
#include <zel_plugin.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { echo_menu_item = 1 };

struct Host {
    ZelApiLog log;
    ZelApiTimerCreate timer_create;
    ZelApiTimerStart timer_start;
    ZelApiCanSend can_send;
    ZelApiLogWindowCreate log_window_create;
    ZelApiLogWindowAddColumn log_window_add_column;
    ZelApiLogWindowShow log_window_show;
    ZelApiLogWindowAddLine log_window_add_line;
    ZelApiMenuCreate menu_create;
    ZelApiMenuAddItem menu_add_item;
    ZelApiPropertyAddInt property_add_int;
    ZelApiPropertyGetInt property_get_int;
    ZelApiEnvVarDefine envvar_define;
    ZelApiEnvVarSetInt envvar_set_int;
    ZelApiActionCreate action_create;
    ZelApiActionRegisterCallback action_register_callback;
};

/* The timer's own state, on the heap, to show that the user word comes back unchanged. */
struct Ticker {
    uint32_t magic;
    int count;
};

static ZelDllContext* context;
static struct Host host;
static struct Ticker* ticker;
static int timer_id;
static int log_id;
static int frames_var, length_var, ticks_var, gain_var, action_var;
static int frames;

ZEL_PLUGIN_EXPORT void zelOnOpenInternal(ZelDllContext* given)
{
    context = given;
}

ZEL_PLUGIN_EXPORT void zelOnSetFunPtr(int id, void (*function)(void))
{
    switch (id) {
    case ZEL_API_LOG: host.log = (ZelApiLog)function; break;
    case ZEL_API_TIMER_CREATE: host.timer_create = (ZelApiTimerCreate)function; break;
    case ZEL_API_TIMER_START: host.timer_start = (ZelApiTimerStart)function; break;
    case ZEL_API_CAN_SEND: host.can_send = (ZelApiCanSend)function; break;
    case ZEL_API_LOG_WINDOW_CREATE: host.log_window_create = (ZelApiLogWindowCreate)function; break;
    case ZEL_API_LOG_WINDOW_ADD_COLUMN: host.log_window_add_column = (ZelApiLogWindowAddColumn)function; break;
    case ZEL_API_LOG_WINDOW_SHOW: host.log_window_show = (ZelApiLogWindowShow)function; break;
    case ZEL_API_LOG_WINDOW_ADD_LINE: host.log_window_add_line = (ZelApiLogWindowAddLine)function; break;
    case ZEL_API_MENU_CREATE: host.menu_create = (ZelApiMenuCreate)function; break;
    case ZEL_API_MENU_ADD_ITEM: host.menu_add_item = (ZelApiMenuAddItem)function; break;
    case ZEL_API_PROPERTY_ADD_INT: host.property_add_int = (ZelApiPropertyAddInt)function; break;
    case ZEL_API_PROPERTY_GET_INT: host.property_get_int = (ZelApiPropertyGetInt)function; break;
    case ZEL_API_ENVVAR_DEFINE: host.envvar_define = (ZelApiEnvVarDefine)function; break;
    case ZEL_API_ENVVAR_SET_INT: host.envvar_set_int = (ZelApiEnvVarSetInt)function; break;
    case ZEL_API_ACTION_CREATE: host.action_create = (ZelApiActionCreate)function; break;
    case ZEL_API_ACTION_REGISTER_CALLBACK:
        host.action_register_callback = (ZelApiActionRegisterCallback)function;
        break;
    default: break;
    }
}

static void on_tick(void* user)
{
    struct Ticker* state = user;
    if (state != ticker || state->magic != 0x5eed)
        return;
    host.envvar_set_int(context, ticks_var, ++state->count);
}

static void on_pulse(void* argument)
{
    host.envvar_set_int(context, action_var, (int)(intptr_t)argument);
}

ZEL_PLUGIN_EXPORT void zelOnOpen(void)
{
    host.property_add_int(context, "Gain", "", "A number that the user sets", 5);
    frames_var = host.envvar_define(context, "EchoFrames", ZEL_ENVVAR_INT);
    length_var = host.envvar_define(context, "EchoLength", ZEL_ENVVAR_INT);
    ticks_var = host.envvar_define(context, "EchoTicks", ZEL_ENVVAR_INT);
    gain_var = host.envvar_define(context, "EchoGain", ZEL_ENVVAR_INT);
    action_var = host.envvar_define(context, "EchoAction", ZEL_ENVVAR_INT);

    ticker = malloc(sizeof *ticker);
    if (ticker) {
        ticker->magic = 0x5eed;
        ticker->count = 0;
    }
    timer_id = host.timer_create(context, on_tick, ticker);
    host.action_register_callback(context, host.action_create(context, "Pulse"), on_pulse, NULL);

    host.menu_create(context, "Echo");
    host.menu_add_item(context, "Echo", "Say Hello", "", echo_menu_item);
    log_id = host.log_window_create(context, "Echo");
    host.log_window_add_column(context, log_id, "Event", "", 20);
    host.log_window_add_column(context, log_id, "Value", "", 10);
    host.log(context, "echo plug-in open\n");
}

ZEL_PLUGIN_EXPORT void zelOnClose(void)
{
    free(ticker);
    ticker = NULL;
}

ZEL_PLUGIN_EXPORT void zelOnStart(void)
{
    int gain = 0;
    host.property_get_int(context, "Gain", &gain);
    host.envvar_set_int(context, gain_var, gain);
    frames = 0;
    if (ticker)
        ticker->count = 0;
    host.timer_start(context, timer_id, 100, 2);
    host.log_window_show(context, log_id);
}

ZEL_PLUGIN_EXPORT void zelOnStop(void)
{
    char text[16];
    snprintf(text, sizeof text, "%d", frames);
    host.log_window_add_line(context, log_id, "frames", text, NULL, NULL, NULL, NULL, NULL, NULL);
}

/* Runs on the CAN interface's thread; the host functions used here may be called from any thread. */
ZEL_PLUGIN_EXPORT void zelOnCanMessage(int channel, unsigned flags, unsigned id, int length,
                                       const unsigned char* data)
{
    host.envvar_set_int(context, frames_var, ++frames);
    host.envvar_set_int(context, length_var, length);
    if (channel == 0 && id == 0x100)
        host.can_send(context, 0, flags & ZEL_CAN_FLAG_EXT_ID, 0x101, (unsigned)length, data);
}

ZEL_PLUGIN_EXPORT void zelOnMenuId(int item)
{
    if (item == echo_menu_item)
        host.log_window_add_line(context, log_id, "menu", "hello", NULL, NULL, NULL, NULL, NULL, NULL);
}

ZEL_PLUGIN_EXPORT int zelOnCanGetNumberOfChannels(void)
{
    return 1;
}

ZEL_PLUGIN_EXPORT int zelOnCanGetChannelName(int channel, int size, char* buffer)
{
    if (channel != 0 || size < 6)
        return -1;
    strcpy(buffer, "CAN 1");
    return 0;
}

ZEL_PLUGIN_EXPORT int zelOnInterfaceVersionGet(int* major, int* minor)
{
    *major = 1;
    *minor = 2;
    return 0;
}

ZEL_PLUGIN_EXPORT int zelOnApplicationTitleGet(int size, char* buffer)
{
    snprintf(buffer, (size_t)size, "%s", "Echo");
    return 0;
}
