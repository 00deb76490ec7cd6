#include "core/main_window/main_actions.h"

#include "core/main_window/interface_set.h"
#include "core/main_window/main_window.h"
#include "core/main_window/workspace.h"
#include "core/main_window/workspace_stack.h"

#include <QAction>

namespace {

template <class Slot>
QAction* make_action(ZelMain& main, const QString& menu_text, Slot slot, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(menu_text, &main);
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, &main, [&main, slot] { std::invoke(slot, main); });
    return action;
}

void describe_button(QAction* action, const char* icon, const QString& label, const QString& tip)
{
    action->setIcon(QIcon(QString(":/icons/main_%1.svg").arg(icon)));
    action->setIconText(label);
    action->setToolTip(tip);
}

} // namespace

ZelMainActions::ZelMainActions(ZelMain& main)
    : new_configuration(make_action(main, tr("&New Configuration"), &ZelMain::new_configuration, tr("Ctrl+N"))),
      open(make_action(main, tr("&Open Configuration..."), &ZelMain::open_configuration, tr("Ctrl+O"))),
      save(make_action(main, tr("&Save Configuration"), &ZelMain::save_configuration, tr("Ctrl+S"))),
      save_as(make_action(main, tr("Save Configuration &As..."), &ZelMain::save_configuration_as)),
      exit(make_action(main, tr("E&xit"), &ZelMain::close)),
      interface_list(make_action(main, tr("Interface List"), &ZelMain::show_module_list, tr("Ctrl+I"))),
      clear_messages(make_action(main, tr("Clear"), &ZelMain::clear_messages)),
      compile(make_action(main, tr("&Compile"), &ZelMain::compile, Qt::Key_F8)),
      start(make_action(main, tr("&Start"), &ZelMain::start, Qt::Key_F5)),
      stop(make_action(main, tr("Sto&p"), &ZelMain::stop, Qt::Key_F6)),
      create_workspace(make_action(main, tr("&Create New Workspace"), &ZelMain::create_new_workspace)),
      rename_workspace(make_action(main, tr("&Rename Current Workspace"), &ZelMain::rename_current_workspace)),
      delete_workspace(make_action(main, tr("&Delete Current Workspace"), &ZelMain::delete_current_workspace))
{
    describe_button(new_configuration, "new", tr("New"), tr("<p><h3>New</h3>Create new configuration.</p>"));
    describe_button(open, "open", tr("Open"), tr("<p><h3>Load</h3>Load saved configuration from disk.</p>"));
    describe_button(save, "save", tr("Save"), tr("<p><h3>Save</h3>Save configuration to disk.</p>"));
    describe_button(interface_list, "interfaces", tr("Interfaces"),
                    tr("<p><h3>Interfaces</h3>Displays the list of hardware interfaces.</p>"));
    // Its menu is only filled when it opens, and the tool bar can be hidden.
    main.addAction(interface_list);
    describe_button(clear_messages, "clear", tr("Clear"),
                    tr("<p><h3>Clear Message Window</h3>Clear the contents of the message window.</p>"));
    describe_button(compile, "compile", tr("Compile"),
                    tr("<p><h3>Compile</h3>Reload and compile all included script files into byte code.</p>"));
    describe_button(start, "start", tr("Start"),
                    tr("<p><h3>Start</h3>Start measurement and automatic window update.</p>"));
    describe_button(stop, "stop", tr("Stop"), tr("<p><h3>Stop</h3>Stop measurement.</p>"));
}

void ZelMainActions::show_state(ZelMain& main) const
{
    const bool idle = !main.is_running();
    for (QAction* action :
         {new_configuration, open, save, save_as, exit, interface_list, create_workspace, rename_workspace})
        action->setEnabled(idle);
    compile->setEnabled(idle && main.interfaces().can_compile());
    start->setEnabled(idle && main.interfaces().any_active());
    stop->setEnabled(!idle);
    delete_workspace->setEnabled(idle && main.workspaces().current().id() != ZelWorkspaceStack::default_id);
}
