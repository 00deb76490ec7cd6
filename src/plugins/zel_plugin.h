/*
 * zel_plugin.h - the interface between the analyser and a plug-in.
 *
 * A plug-in is a 64-bit ELF shared object that exports the zelOn functions below with C linkage. The analyser loads
 * it with dlopen, hands it a context with zelOnOpenInternal, then the address of every host function through
 * zelOnSetFunPtr, one call per function id, and then calls zelOnOpen. Every host function takes that context as its
 * first argument and answers an int: 0 for success, -1 for a failure (a context that is not or no longer live, a
 * null name, a negative size, an unknown id), -2 from the timer functions before the first measurement. Functions
 * that create something answer its id instead of 0.
 *
 * Threads: zelOnOpen, zelOnClose, zelOnStart, zelOnStop and zelOnMenuId run on the GUI thread, zelOnCanMessage on
 * the receiving thread of each CAN interface, timer callbacks on the thread that drives the timers, and action and
 * environment-variable callbacks on the plug-in interface's own thread. The plug-in guards its own data.
 *
 * Build a plug-in with hidden visibility and without unique globals, so that it starts afresh when it is loaded again:
 *
 *     cc -shared -fPIC -fvisibility=hidden -fno-gnu-unique -I<include dir> -o my_plugin.so my_plugin.c
 */
#ifndef ZEL_PLUGIN_H
#define ZEL_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* The context is opaque; only its first member, the life-cycle state, may be read. */
typedef struct ZelDllContext ZelDllContext;

#define ZEL_CONTEXT_STATE(context) (*(const volatile int*)(const void*)(context))

enum ZelPluginContextState {
    ZEL_STATE_CREATED = 0,
    ZEL_STATE_OPENING = 1,
    ZEL_STATE_CLOSING = 2,
    ZEL_STATE_STARTING = 3,
    ZEL_STATE_RUNNING = 4,
    ZEL_STATE_STOPPING = 5,
    ZEL_STATE_OPEN = 6
};

/* Frame flags, as zelOnCanMessage passes them and ZEL_API_CAN_SEND takes them. */
#define ZEL_CAN_FLAG_REMOTE 0x0001u
#define ZEL_CAN_FLAG_EXT_ID 0x0004u
#define ZEL_CAN_FLAG_ERROR 0x0020u
#define ZEL_CAN_FLAG_FDF 0x00010000u
#define ZEL_CAN_FLAG_BRS 0x00020000u

/* A timer, action or environment-variable callback. Timers and variables pass the user word given when the callback
 * was registered. An action that a panel item fires passes the item's id in its place, as (void*)(intptr_t)id; an
 * action fired otherwise passes the user word. */
typedef void (*ZelCallback)(void* user);

/* Environment-variable types for ZEL_API_ENVVAR_DEFINE. */
enum ZelPluginEnvVarType { ZEL_ENVVAR_INT = 1, ZEL_ENVVAR_DOUBLE = 2, ZEL_ENVVAR_STRING = 3 };

/* Signal types for ZEL_API_SIGNAL_DEFINE. */
enum ZelPluginSignalType { ZEL_SIGNAL_INT = 1, ZEL_SIGNAL_DOUBLE = 2 };

/* The ids of the host functions that zelOnSetFunPtr receives. */
enum ZelPluginFunctionId {
    ZEL_API_LOG = 0,
    ZEL_API_TIMER_CREATE = 1,
    ZEL_API_TIMER_DELETE = 2,
    ZEL_API_TIMER_START = 3,
    ZEL_API_TIMER_STOP = 4,
    ZEL_API_CAN_SEND = 10,
    ZEL_API_LOG_WINDOW_CREATE = 11,
    ZEL_API_LOG_WINDOW_ADD_COLUMN = 12,
    ZEL_API_LOG_WINDOW_EXISTS = 13,
    ZEL_API_LOG_WINDOW_SHOW = 14,
    ZEL_API_LOG_WINDOW_HIDE = 15,
    ZEL_API_LOG_WINDOW_ADD_LINE = 16,
    ZEL_API_LOG_WINDOW_EXISTS_2 = 17, /* the same as 13 */
    ZEL_API_MENU_CREATE = 30,
    ZEL_API_MENU_ADD_ITEM = 31,
    ZEL_API_PROPERTY_ADD_INT = 40,
    ZEL_API_PROPERTY_ADD_DOUBLE = 41,
    ZEL_API_PROPERTY_ADD_BOOL = 42,
    ZEL_API_PROPERTY_ADD_STRING = 43,
    ZEL_API_PROPERTY_GET_INT = 44,
    ZEL_API_PROPERTY_GET_DOUBLE = 45,
    ZEL_API_PROPERTY_GET_BOOL = 46,
    ZEL_API_PROPERTY_GET_STRING = 47,
    ZEL_API_ENVVAR_DEFINE = 60,
    ZEL_API_ENVVAR_FIND = 61,
    ZEL_API_ENVVAR_REGISTER_CALLBACK = 62,
    ZEL_API_ENVVAR_SET_INT = 63,
    ZEL_API_ENVVAR_SET_DOUBLE = 64,
    ZEL_API_ENVVAR_SET_STRING = 65,
    ZEL_API_ENVVAR_GET_INT = 66,
    ZEL_API_ENVVAR_GET_DOUBLE = 67,
    ZEL_API_ENVVAR_GET_STRING = 68,
    ZEL_API_ACTION_CREATE = 80,
    ZEL_API_ACTION_REGISTER_CALLBACK = 81,
    ZEL_API_SIGNAL_DEFINE = 100,
    ZEL_API_RESERVED_FIRST = 101, /* 101 to 109 do nothing and answer 0 */
    ZEL_API_RESERVED_LAST = 109
};

/* The host functions, by id. Texts are NUL-terminated 8-bit strings, read as Latin-1. */

/* 0: adds the text to the message window after the interface's name, without a line end. */
typedef int (*ZelApiLog)(ZelDllContext*, const char* text);
/* 1: a timer that is not running yet; answers its id, which is never used again. */
typedef int (*ZelApiTimerCreate)(ZelDllContext*, ZelCallback callback, void* user);
/* 2: stops and deletes the timer; 0 also for an unknown id. May be called from the timer's own callback. */
typedef int (*ZelApiTimerDelete)(ZelDllContext*, int timer);
/* 3: fires after interval ms, then repeat more times at that interval (0xFFFFFFFF: until stopped). A timer that runs
 * already goes on as it was. -2 before the first measurement start. Timers stop with every measurement. */
typedef int (*ZelApiTimerStart)(ZelDllContext*, int timer, unsigned interval, unsigned repeat);
/* 4: stops the timer; from its own callback too. */
typedef int (*ZelApiTimerStop)(ZelDllContext*, int timer);
/* 10: sends a frame on a simulation channel, 0 to 9; at most 8 data bytes are sent. -1 when the channel has no CAN
 * interface or the interface refuses the frame. */
typedef int (*ZelApiCanSend)(ZelDllContext*, unsigned channel, unsigned flags, unsigned id, unsigned length,
                             const void* data);
/* 11: a tab of the message window, not shown yet; answers its id. */
typedef int (*ZelApiLogWindowCreate)(ZelDllContext*, const char* name);
/* 12: appends a column before the tab is shown; width in characters. */
typedef int (*ZelApiLogWindowAddColumn)(ZelDllContext*, int log, const char* name, const char* unit, int width);
/* 13 and 17: 0 when the log exists, else -1. */
typedef int (*ZelApiLogWindowExists)(ZelDllContext*, int log);
/* 14, 15: shows the tab, or removes it and keeps the log. */
typedef int (*ZelApiLogWindowShow)(ZelDllContext*, int log);
typedef int (*ZelApiLogWindowHide)(ZelDllContext*, int log);
/* 16: one line of up to eight columns; a null text leaves its column empty. Any thread. */
typedef int (*ZelApiLogWindowAddLine)(ZelDllContext*, int log, const char* c0, const char* c1, const char* c2,
                                      const char* c3, const char* c4, const char* c5, const char* c6, const char* c7);
/* 30: a menu at the end of the menu bar; one of the same title is replaced with all its items. */
typedef int (*ZelApiMenuCreate)(ZelDllContext*, const char* title);
/* 31: an item whose selection calls zelOnMenuId(item); -1 when no menu has that title. */
typedef int (*ZelApiMenuAddItem)(ZelDllContext*, const char* menu, const char* text, const char* unused, int item);
/* 40 to 43: properties that the user edits in the settings dialog and that the configuration keeps. Add them in
 * zelOnOpen with their defaults; the stored values are applied afterwards, so read them in zelOnStart. */
typedef int (*ZelApiPropertyAddInt)(ZelDllContext*, const char* name, const char* unit, const char* description,
                                    int value);
typedef int (*ZelApiPropertyAddDouble)(ZelDllContext*, const char* name, const char* unit, const char* description,
                                       double value);
typedef int (*ZelApiPropertyAddBool)(ZelDllContext*, const char* name, const char* unit, const char* description,
                                     int value);
typedef int (*ZelApiPropertyAddString)(ZelDllContext*, const char* name, const char* unit, const char* description,
                                       const char* value);
/* 44 to 47: -1 for an unknown name. The string form copies at most max characters and a terminating 0, so the
 * buffer holds max + 1 bytes. */
typedef int (*ZelApiPropertyGetInt)(ZelDllContext*, const char* name, int* value);
typedef int (*ZelApiPropertyGetDouble)(ZelDllContext*, const char* name, double* value);
typedef int (*ZelApiPropertyGetBool)(ZelDllContext*, const char* name, unsigned char* value);
typedef int (*ZelApiPropertyGetString)(ZelDllContext*, const char* name, char* buffer, int max);
/* 60: defines or joins an environment variable of a ZelPluginEnvVarType; answers its id. */
typedef int (*ZelApiEnvVarDefine)(ZelDllContext*, const char* name, int type);
/* 61: the id of the variable, or -1. */
typedef int (*ZelApiEnvVarFind)(ZelDllContext*, const char* name);
/* 62: calls callback(user) after each change of the variable. */
typedef int (*ZelApiEnvVarRegisterCallback)(ZelDllContext*, int variable, ZelCallback callback, void* user);
/* 63 to 68: set and read a variable, converted to and from its type. The string form copies at most max characters
 * and always writes a 0 at buffer[max], so the buffer holds max + 1 bytes. */
typedef int (*ZelApiEnvVarSetInt)(ZelDllContext*, int variable, int value);
typedef int (*ZelApiEnvVarSetDouble)(ZelDllContext*, int variable, double value);
typedef int (*ZelApiEnvVarSetString)(ZelDllContext*, int variable, const char* value);
typedef int (*ZelApiEnvVarGetInt)(ZelDllContext*, int variable, int* value);
typedef int (*ZelApiEnvVarGetDouble)(ZelDllContext*, int variable, double* value);
typedef int (*ZelApiEnvVarGetString)(ZelDllContext*, int variable, char* buffer, int max);
/* 80: an action that panel items can fire by the interface's and the action's name; answers its id. */
typedef int (*ZelApiActionCreate)(ZelDllContext*, const char* name);
/* 81: what the action calls. */
typedef int (*ZelApiActionRegisterCallback)(ZelDllContext*, int action, ZelCallback callback, void* user);
/* 100: a signal of the interface of a ZelPluginSignalType, for windows and panels. */
typedef int (*ZelApiSignalDefine)(ZelDllContext*, const char* name, int type);
/* 101 to 109 */
typedef int (*ZelApiReserved)(ZelDllContext*);

/* What a plug-in exports. The first six are required. */
#if defined(__GNUC__)
#define ZEL_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define ZEL_PLUGIN_EXPORT
#endif

ZEL_PLUGIN_EXPORT void zelOnOpenInternal(ZelDllContext* context);
ZEL_PLUGIN_EXPORT void zelOnSetFunPtr(int id, void (*function)(void));
ZEL_PLUGIN_EXPORT void zelOnOpen(void);
ZEL_PLUGIN_EXPORT void zelOnClose(void);
ZEL_PLUGIN_EXPORT void zelOnStart(void);
ZEL_PLUGIN_EXPORT void zelOnStop(void);
/* Optional. For every frame of an assigned CAN interface but error frames; the data is valid during the call. */
ZEL_PLUGIN_EXPORT void zelOnCanMessage(int channel, unsigned flags, unsigned id, int length, const unsigned char* data);
ZEL_PLUGIN_EXPORT void zelOnMenuId(int item);
/* Optional: how many CAN channels, at most 10, and the display name of the CAN interface wanted for each ("CAN 1");
 * the name fills at most size bytes. Without these the channels are CAN 1 to CAN 10. */
ZEL_PLUGIN_EXPORT int zelOnCanGetNumberOfChannels(void);
ZEL_PLUGIN_EXPORT int zelOnCanGetChannelName(int channel, int size, char* buffer);
/* Optional: shown in the message window and the main window's caption, "Zel - title (V1.02)". */
ZEL_PLUGIN_EXPORT int zelOnInterfaceVersionGet(int* major, int* minor);
ZEL_PLUGIN_EXPORT int zelOnApplicationTitleGet(int size, char* buffer);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_PLUGIN_H */
