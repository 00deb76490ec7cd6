/* A plug-in that misuses the host functions, and records what each answered. */
#include <zel_plugin.h>

#include <stdlib.h>
#include <string.h>

enum { huge_size = 100000 };

/* Set by zelOnOpenInternal, which has to run before zelOnOpen, since nearly every call there
   passes it on. */
static ZelDllContext* context;
static void (*functions[110])(void);
static int results[64];
static int result_count;
static int ticks;
static int own_timer;
static char copied[8];

/* Casts the untyped pointer back to its real type before the call. The type has to fit the id, and
   the host must have filled that slot first. */
#define HOST(type, id) ((type)functions[id])

static void record(int result)
{
    /* Results beyond the 64th are dropped. An index is simply the order of the calls: zelOnOpen
       takes 0 to 23, and later callbacks append from 24 on. */
    if (result_count < 64)
        results[result_count++] = result;
}

ZEL_PLUGIN_EXPORT void zelOnOpenInternal(ZelDllContext* given)
{
    context = given;
}

ZEL_PLUGIN_EXPORT void zelOnSetFunPtr(int id, void (*function)(void))
{
    /* Ids beyond the table are ignored, so a host that offers a function under id 110 does not
       write past its end. */
    if (id >= 0 && id < 110)
        functions[id] = function;
}

ZEL_PLUGIN_EXPORT void zelOnOpen(void)
{
    char* huge = malloc(huge_size + 1);
    int bogus = 0;
    char buffer[8];
    /* Without the block nothing is recorded here, and the numbers beside the calls below no longer
       hold. */
    if (!huge)
        return;
    memset(huge, 'a', huge_size);
    huge[huge_size] = 0;

    record(HOST(ZelApiLog, ZEL_API_LOG)(NULL, "x"));                                       /* 0 */
    /* The address of a local int poses as a context, a pointer that is neither null nor one the
       host gave out. */
    record(HOST(ZelApiLog, ZEL_API_LOG)((ZelDllContext*)&bogus, "x"));                      /* 1 */
    record(HOST(ZelApiLog, ZEL_API_LOG)(context, NULL));                                    /* 2 */
    record(HOST(ZelApiPropertyAddString, ZEL_API_PROPERTY_ADD_STRING)(context, huge, NULL, NULL, huge)); /* 3 */
    record(HOST(ZelApiPropertyGetString, ZEL_API_PROPERTY_GET_STRING)(context, huge, buffer, -5));       /* 4 */
    /* The x marks show which bytes the host wrote. With a size of 4, the last four of the eight
       must still be x afterwards. */
    memset(buffer, 'x', sizeof buffer);
    record(HOST(ZelApiPropertyGetString, ZEL_API_PROPERTY_GET_STRING)(context, huge, buffer, 4));        /* 5 */
    /* The buffer is local and is passed to further calls, so its state is saved here for
       hostile_copied. */
    memcpy(copied, buffer, sizeof copied);
    record(HOST(ZelApiEnvVarDefine, ZEL_API_ENVVAR_DEFINE)(context, NULL, ZEL_ENVVAR_INT));              /* 6 */
    {
        const int variable = HOST(ZelApiEnvVarDefine, ZEL_API_ENVVAR_DEFINE)(context, huge, ZEL_ENVVAR_INT);
        /* Only the sign is recorded, because the handle's number depends on what else has been
           defined. */
        record(variable > 0);                                                                            /* 7 */
        record(HOST(ZelApiEnvVarGetString, ZEL_API_ENVVAR_GET_STRING)(context, variable, buffer, -1));   /* 8 */
        record(HOST(ZelApiEnvVarGetString, ZEL_API_ENVVAR_GET_STRING)(context, -7, buffer, 4));          /* 9 */
    }
    record(HOST(ZelApiActionCreate, ZEL_API_ACTION_CREATE)(context, huge) > 0);                          /* 10 */
    record(HOST(ZelApiActionRegisterCallback, ZEL_API_ACTION_REGISTER_CALLBACK)(context, 999, NULL, NULL)); /* 11 */
    record(HOST(ZelApiMenuCreate, ZEL_API_MENU_CREATE)(context, huge));                                  /* 12 */
    record(HOST(ZelApiMenuAddItem, ZEL_API_MENU_ADD_ITEM)(context, "no such menu", "item", NULL, 1));    /* 13 */
    {
        const int log = HOST(ZelApiLogWindowCreate, ZEL_API_LOG_WINDOW_CREATE)(context, huge);
        record(HOST(ZelApiLogWindowAddColumn, ZEL_API_LOG_WINDOW_ADD_COLUMN)(context, log, "c", "u", -3)); /* 14 */
        /* No window of this plug-in has this handle; it lies 1000 above the only one created here. */
        record(HOST(ZelApiLogWindowExists, ZEL_API_LOG_WINDOW_EXISTS)(context, log + 1000));               /* 15 */
    }
    record(HOST(ZelApiCanSend, ZEL_API_CAN_SEND)(context, 10, 0, 1, 8, buffer));                         /* 16 */
    /* The largest 32-bit length comes with a null data pointer, so there is nothing that could be
       read. */
    record(HOST(ZelApiCanSend, ZEL_API_CAN_SEND)(context, 0, 0, 1, 0xffffffffu, NULL));                  /* 17 */
    /* No timer exists yet, as own_timer is created only in zelOnStart. */
    record(HOST(ZelApiTimerStart, ZEL_API_TIMER_START)(context, 1, 10, 0));                              /* 18 */
    record(HOST(ZelApiTimerDelete, ZEL_API_TIMER_DELETE)(context, 123456));                              /* 19 */
    record(HOST(ZelApiSignalDefine, ZEL_API_SIGNAL_DEFINE)(context, NULL, 1));                           /* 20 */
    record(HOST(ZelApiReserved, 101)(context));                                                          /* 21 */
    /* Slot 109 is the last of the table, and a block of text poses as the context. */
    record(HOST(ZelApiReserved, 109)((ZelDllContext*)huge));                                             /* 22 */
    record(HOST(ZelApiEnvVarRegisterCallback, ZEL_API_ENVVAR_REGISTER_CALLBACK)(context, -1, NULL, NULL)); /* 23 */

    /* These two answers are not recorded, which keeps the numbering at 24. The menu is the one
       that zelOnMenuId later replaces. */
    HOST(ZelApiMenuCreate, ZEL_API_MENU_CREATE)(context, "Hostile");
    HOST(ZelApiMenuAddItem, ZEL_API_MENU_ADD_ITEM)(context, "Hostile", "Replace", NULL, 1);
    /* A host that had kept one of the long names by pointer would be left with a dangling one from
       here on. */
    free(huge);
}

ZEL_PLUGIN_EXPORT void zelOnClose(void) {}

static void on_tick(void* user)
{
    (void)user;
    /* Stays at 1 if the deletion below holds, however long the measurement runs. */
    ++ticks;
    /* Deletes its own timer, which is then unknown. */
    record(HOST(ZelApiTimerDelete, ZEL_API_TIMER_DELETE)(context, own_timer));
    record(HOST(ZelApiTimerStop, ZEL_API_TIMER_STOP)(context, own_timer));
}

ZEL_PLUGIN_EXPORT void zelOnStart(void)
{
    /* The handle is stored before the timer starts, because on_tick deletes the timer through it. */
    own_timer = HOST(ZelApiTimerCreate, ZEL_API_TIMER_CREATE)(context, on_tick, NULL);
    HOST(ZelApiTimerStart, ZEL_API_TIMER_START)(context, own_timer, 10, 0xffffffffu);
}

ZEL_PLUGIN_EXPORT void zelOnStop(void) {}

/* Replaces the menu whose item is being served. */
ZEL_PLUGIN_EXPORT void zelOnMenuId(int item)
{
    record(HOST(ZelApiMenuCreate, ZEL_API_MENU_CREATE)(context, "Hostile"));
    /* The new item's id is one higher, so the replacement can be told from the old menu: choosing
       item 1 leaves item 2, and choosing that leaves 3. */
    record(HOST(ZelApiMenuAddItem, ZEL_API_MENU_ADD_ITEM)(context, "Hostile", "Replace", NULL, item + 1));
}

ZEL_PLUGIN_EXPORT int hostile_result(int index)
{
    /* An index without a result gives 12345 instead of reading beyond what was recorded. */
    return index >= 0 && index < result_count ? results[index] : 12345;
}

ZEL_PLUGIN_EXPORT int hostile_result_count(void)
{
    return result_count;
}

ZEL_PLUGIN_EXPORT int hostile_ticks(void)
{
    return ticks;
}

ZEL_PLUGIN_EXPORT const char* hostile_copied(void)
{
    /* Points to static storage, so it stays valid after zelOnOpen has returned. */
    return copied;
}
