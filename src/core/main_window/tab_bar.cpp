#include "core/main_window/tab_bar.h"

#include <QMouseEvent>

ZelTabBar::ZelTabBar(QWidget* parent) : QTabBar(parent)
{
    setObjectName("main_window_tab_bar");
    setExpanding(false);
    setFocusPolicy(Qt::NoFocus);
}

int ZelTabBar::add_tab(const QString& label, int workspace_id)
{
    const int position = addTab({});
    set_label(position, label);
    setTabData(position, workspace_id);
    return position;
}

int ZelTabBar::id_at(int position) const
{
    return tabData(position).toInt();
}

// A tab takes a single "&" for the mark of a shortcut.
QString ZelTabBar::label_at(int position) const
{
    return tabText(position).replace("&&", "&");
}

void ZelTabBar::set_label(int position, const QString& label)
{
    setTabText(position, QString(label).replace('&', "&&"));
}

int ZelTabBar::tab_by_id(int workspace_id) const
{
    for (int position = 0; position < count(); ++position) {
        if (id_at(position) == workspace_id)
            return position;
    }
    return -1;
}

int ZelTabBar::tab_by_label(const QString& label) const
{
    for (int position = 0; position < count(); ++position) {
        if (label_at(position) == label)
            return position;
    }
    return -1;
}

int ZelTabBar::next_free_id() const
{
    int id = 0;
    for (int position = 0; position < count(); ++position)
        id = std::max(id, id_at(position) + 1);
    return id;
}

void ZelTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTabBar::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit double_clicked(id_at(currentIndex()));
}
