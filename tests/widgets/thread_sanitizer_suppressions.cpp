// The file dialogs under test start Qt's file information thread, which hands its lists over under a Qt mutex. Qt is
// not built for the thread sanitizer, so it sees the copies that Qt makes on both sides but not the mutex between
// them. Neither the widgets nor these tests start a thread of their own, so every race this program could report
// lies between Qt's own threads.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n";
}
