#pragma once

// Included once by each test program that opens a real file dialog, and only by those that start no thread of their
// own.
//
// A file dialog starts Qt's file information thread, whose model hands its lists and queued signals over under Qt
// mutexes, and whose event loop takes its memory from GLib's allocator, which moves blocks between threads under GLib's
// own locks. Neither library is built for the thread sanitizer, so it sees the copies, allocations and frees that they
// make on both sides but not the lock between them. With no thread of the program's own, every race it could report
// lies between Qt's own threads.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\ncalled_from_lib:libQt5Widgets.so.5\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
