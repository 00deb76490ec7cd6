#include "core/main_window/workspace_stack.h"

#include "config/config_group.h"
#include "core/main_window/tab_bar.h"
#include "core/main_window/workspace.h"
#include "widgets/prompts.h"

#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

/// Leaves room for the ids of the workspaces that are made afterwards.
constexpr int largest_stored_id = std::numeric_limits<int>::max() / 2;

} // namespace

ZelWorkspaceStack::ZelWorkspaceStack(QWidget* parent)
    : QWidget(parent), tab_bar_(new ZelTabBar(this)), pages_(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(tab_bar_);
    layout->addWidget(pages_);

    connect(tab_bar_, &QTabBar::currentChanged, this, &ZelWorkspaceStack::workspace_selected);
    create(tr("Default Workspace"), default_id);
}

void ZelWorkspaceStack::workspace_selected(int position)
{
    // The stack would pass the focus on to the page's first window, which then takes over from the maximised one.
    pages_->setFocus();
    pages_->setCurrentIndex(position);
    const QList<QMdiSubWindow*> frames = current().subWindowList(QMdiArea::StackingOrder);
    const auto topmost = std::find_if(frames.rbegin(), frames.rend(), std::mem_fn(&QWidget::isVisible));
    if (topmost != frames.rend() && (*topmost)->widget()) {
        QWidget* window = (*topmost)->widget();
        (window->focusWidget() ? window->focusWidget() : window)->setFocus();
    }
}

const QWidget& ZelWorkspaceStack::pages() const
{
    return *pages_;
}

ZelWorkspace& ZelWorkspaceStack::current() const
{
    return static_cast<ZelWorkspace&>(*pages_->currentWidget());
}

ZelWorkspace* ZelWorkspaceStack::find(int id) const
{
    return static_cast<ZelWorkspace*>(pages_->widget(tab_bar_->tab_by_id(id)));
}

void ZelWorkspaceStack::select(int id)
{
    tab_bar_->setCurrentIndex(tab_bar_->tab_by_id(find(id) ? id : default_id));
}

void ZelWorkspaceStack::create(const QString& label, int id)
{
    if (id < 0 || id > largest_stored_id || find(id))
        id = tab_bar_->next_free_id();
    auto* workspace = new ZelWorkspace(id, pages_);
    connect(workspace, &ZelWorkspace::right_button_pressed, this, &ZelWorkspaceStack::right_button_pressed);
    pages_->addWidget(workspace);
    tab_bar_->setCurrentIndex(tab_bar_->add_tab(label, id));
}

QString ZelWorkspaceStack::unused_label() const
{
    for (int number = 1;; ++number) {
        const QString label = tr("New Workspace") + ' ' + QString::number(number);
        if (tab_bar_->tab_by_label(label) < 0)
            return label;
    }
}

bool ZelWorkspaceStack::rename(int id)
{
    const int position = tab_bar_->tab_by_id(id);
    if (position < 0)
        return false;
    const QString old_label = tab_bar_->label_at(position);
    const auto label = user_prompts().ask_text(this, tr("Set Workspace Name"), tr("New Name"), old_label);
    if (!label)
        return true;
    if (*label == old_label)
        return false;
    if (tab_bar_->tab_by_label(*label) >= 0) {
        show_critical(this, tr("Error"), tr("Workspace name '%1' does already exist.").arg(*label));
        return false;
    }
    tab_bar_->set_label(position, *label);
    return true;
}

void ZelWorkspaceStack::remove(int id)
{
    const std::unique_ptr<ZelWorkspace> workspace(id == default_id ? nullptr : find(id));
    if (!workspace)
        return;
    select(default_id);
    pages_->removeWidget(workspace.get());
    tab_bar_->removeTab(tab_bar_->tab_by_id(id));
}

void ZelWorkspaceStack::reset()
{
    while (tab_bar_->count() > 1)
        remove(tab_bar_->id_at(1));
    tab_bar_->set_label(0, tr("Default Workspace"));
}

void ZelWorkspaceStack::write_configuration(PnxConfigGroup& defaults) const
{
    PnxConfigGroup& workspaces = *defaults.add_group("workspaces");
    for (int position = 0; position < tab_bar_->count(); ++position) {
        PnxConfigGroup& entry = *workspaces.add_group("");
        entry.write_string("name", tab_bar_->label_at(position));
        entry.write_int("id", tab_bar_->id_at(position));
    }
    defaults.write_int("active_workspace", current().id());
}

void ZelWorkspaceStack::read_configuration(const PnxConfigGroup& defaults)
{
    for (const PnxConfigGroup* entry : defaults.groups_in("workspaces")) {
        const int id = entry->read_int("id", default_id);
        if (id == default_id)
            tab_bar_->set_label(0, entry->read_string("name", tab_bar_->label_at(0)));
        else
            create(entry->read_string("name"), id);
    }
    select(defaults.read_int("active_workspace", default_id));
}
