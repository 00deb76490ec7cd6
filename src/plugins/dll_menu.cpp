#include "plugins/dll_menu.h"

#include "core/sys_if.h"
#include "plugins/dll_if.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

ZelDllIfMenuEntry::ZelDllIfMenuEntry(ZelDllIf& owner, QString title) : owner_(owner), title_(std::move(title))
{
    window_ = ZelSysIf::global().main_window();
    if (!window_)
        return;
    popup_ = new QMenu(title_, window_);
    window_->menuBar()->addMenu(popup_);
    connect(popup_, &QMenu::triggered, this, [this](QAction* action) { owner_.menu_selected(action->data().toInt()); });
}

ZelDllIfMenuEntry::~ZelDllIfMenuEntry()
{
    delete popup_.data(); // which leaves the bar
}

bool ZelDllIfMenuEntry::add_item(const QString& text, int id)
{
    if (!popup_)
        return false;
    popup_->addAction(text)->setData(id);
    return true;
}

void ZelDllIfMenuEntry::withdraw()
{
    if (popup_) {
        if (window_)
            window_->menuBar()->removeAction(popup_->menuAction());
        popup_->deleteLater();
    }
    deleteLater();
}
