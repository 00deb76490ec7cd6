#include "diag/windows/window_menu.h"

#include "core/data_window/data_window.h"
#include "core/data_window/tool_bar.h"
#include "widgets/prompts.h"

#include <QComboBox>
#include <QMenu>

int run_interface_window_menu(ZelDataWindow& window, const QComboBox& interfaces, const QPoint& position)
{
    QMenu menu;
    const bool running = window.is_running();
    menu.addAction(ZelDataWindow::tr("Properties"), &window, &ZelDataWindow::open_properties_dialog)
        ->setEnabled(!running);
    window.add_workspace_action(menu);
    menu.addSeparator();
    QMenu* choices = menu.addMenu(ZelDataWindow::tr("Interface"));
    choices->setEnabled(!running);
    for (int index = 1; index < interfaces.count(); ++index) {
        QAction* action = choices->addAction(interfaces.itemText(index));
        action->setData(index);
        action->setCheckable(true);
        action->setChecked(index == interfaces.currentIndex());
    }
    if (window.pause_button()) {
        add_button_entry(menu, ZelDataWindow::tr("Pause"), *window.pause_button());
        menu.actions().constLast()->setEnabled(running);
    }
    const QAction* chosen = user_prompts().run_menu(menu, position);
    return chosen && chosen->data().isValid() ? chosen->data().toInt() : -1;
}
