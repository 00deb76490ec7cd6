#pragma once

#include <QByteArrayList>

/// Cuts a program's output, which arrives in arbitrary pieces, into lines without their line ends.
class OutputLineBuffer {
public:
    static constexpr int no_wrapping = 0;

    /// Adds output and answers the lines that are complete now. A line is wrapped at the first blank behind `width`
    /// characters and goes on indented; with `no_wrapping` it stays whole, however long.
    QByteArrayList put(const QByteArray& data, int width);
    /// A last line that had no line end, if there is one.
    QByteArrayList flush();

private:
    int line_length(int start, int width) const;
    QByteArray finish_line(QByteArray text);

    QByteArray pending_;
    /// The pending text continues a line that was wrapped.
    bool wrapped_ = false;
};
