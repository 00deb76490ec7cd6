#pragma once

#include <QObject>
#include <QPointer>

class QMainWindow;
class QMenu;
class ZelDllIf;

/// A menu that a plug-in put into the main window's menu bar. Its items call the plug-in's `zelOnMenuId`.
class ZelDllIfMenuEntry : public QObject {
    Q_OBJECT

public:
    /// Appends the menu to the bar of the main window, if there is one.
    ZelDllIfMenuEntry(ZelDllIf& owner, QString title);
    /// Takes the menu from the bar.
    ~ZelDllIfMenuEntry() override;

    const QString& title() const { return title_; }
    /// Answers false without a menu bar.
    bool add_item(const QString& text, int id);
    /// Takes the menu from the bar at once and deletes it later, since one of its items may be calling the plug-in.
    void withdraw();

private:
    ZelDllIf& owner_;
    const QString title_;
    QPointer<QMainWindow> window_;
    QPointer<QMenu> popup_;
};
