#pragma once

#include <QMainWindow>

class QListWidget;
class QTextBrowser;

/// The manual: the list of a directory's pages beside the page that is being read.
class HelpWindow : public QMainWindow {
    Q_OBJECT

public:
    HelpWindow(QString directory, QWidget* parent);

    const QString& directory() const { return directory_; }
    /// Shows a file of the directory and brings the window to the front.
    void show_page(const QString& file_name);

private:
    /// Fits the window onto its screen and centres it there, once, before it is first shown.
    void place_on_screen();
    void build_tool_bar();
    void list_pages();
    void mark_in_contents(const QUrl& page);

    QString directory_;
    QListWidget* contents_;
    QTextBrowser* browser_;
    bool placed_ = false;
};
