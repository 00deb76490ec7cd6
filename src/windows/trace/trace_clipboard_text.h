#pragma once

// The two forms in which a trace is copied to the clipboard.

#include <QString>

class TraceRows;
struct TraceFormatter;

enum class TraceRowChoice { all, selected };

/// The lines of the table; in database mode each is followed by its signals.
QString trace_fixed_position_text(const TraceRows& rows, const TraceFormatter& formatter, TraceRowChoice choice);
/// The frames of the scroll list, with the columns of the message type.
QString trace_scroll_text(const TraceRows& rows, const TraceFormatter& formatter, TraceRowChoice choice);
