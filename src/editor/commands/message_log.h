#pragma once

#include <QByteArrayList>
#include <QObject>

/// The way to the message window.
class MessageLog : public QObject {
    Q_OBJECT

public:
    /// Shows the text, which may hold line ends, on lines of its own. A very long line is cut into several.
    void print(const QString& text);
    /// Shows lines that a program has written. UTF-8 is made readable where Latin-1 has its characters.
    void print_output(QByteArrayList lines);

signals:
    void display_lines(const QByteArrayList& lines);
    void clear_display();
    /// There is something that the user must see.
    void show_display();
};
