/*
 * Checks the workspaces of the main window: their ids and labels, the placement of windows in
 * them, and what survives switching, saving and loading. Tests act through menus, mouse events and
 * direct calls alike, then look at the tab bar, the window frames and the focus. Ids and tab
 * positions are different things, because a deleted workspace leaves a gap among the ids.
 */
#include "core/data_window/window_placement.h"
#include "core/main_window/probes.h"
#include "core/main_window/tab_bar.h"
#include "core/main_window/workspace.h"
#include "core/main_window/workspace_stack.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class Workspaces : public ProbedMainWindow {
protected:
    // Can be bound here because main belongs to the base class, which is constructed first.
    ZelTabBar& tabs = main.workspaces().tab_bar();
};

TEST_F(Workspaces, TakeTheSmallestFreeLabelAndKeepTheirIdsWhenOthersGo)
{
    // Adds the ids 1 to 3 to workspace 0 and leaves 3 current, so the survivor opens there and the
    // victim in 2.
    for (int i = 0; i < 3; ++i)
        menu_entry({"Workspace", "Create New Workspace"}).trigger();
    const ProbeWindow& survivor = open_probe();
    main.workspaces().select(2);
    const QPointer<ProbeWindow> victim = &open_probe();

    // The choice must be queued before the press, which opens the context menu.
    prompts.menu_choices = {"Delete current Workspace"};
    QTest::mousePress(main.workspaces().current().viewport(), Qt::RightButton, {}, {600, 10});
    QCoreApplication::processEvents();
    EXPECT_FALSE(victim);
    EXPECT_EQ(main.current_workspace_id(), 0);
    // Workspace 0 is current after the deletion, and it cannot be deleted.
    EXPECT_FALSE(menu_entry({"Workspace", "Delete Current Workspace"}).isEnabled());
    EXPECT_TRUE(main.workspace(3)->isAncestorOf(&survivor));

    main.create_new_workspace();
    // The label freed by the deletion is used again, but the id is not: the new workspace is
    // number 4 and is called New Workspace 2.
    EXPECT_EQ(main.current_workspace_id(), 4);
    EXPECT_EQ(tabs.label_at(tabs.currentIndex()), "New Workspace 2");
}

TEST_F(Workspaces, ANewWindowLiesWhollyInASmallCrowdedWorkspace)
{
    ZelWorkspace& workspace = main.workspaces().current();
    workspace.setFixedSize(300, 150);
    main.show();
    // Each further window finds less free room, yet its whole frame, not just a corner, must lie
    // inside the 300 by 150 area.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(workspace.rect().contains(open_probe().placement().frame()->geometry()));
}

TEST_F(Workspaces, RenamingRefusesALabelThatIsTaken)
{
    main.create_new_workspace();
    // Creating the workspace has set the flag; it is cleared so that the refused renaming can be
    // seen to leave it alone.
    main.document().set_modified(false);
    prompts.texts = {"Default Workspace", "Engine"};
    main.rename_current_workspace();
    EXPECT_EQ(prompts.messages.at(0).text, "Workspace name 'Default Workspace' does already exist.");
    EXPECT_FALSE(modified());

    // The double click takes the second queued text, as the refused attempt used up the first.
    QTest::mouseDClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(tabs.label_at(1), "Engine");
    EXPECT_TRUE(modified());
}

TEST_F(Workspaces, AMaximisedWindowStaysSoAcrossSwitchingSavingAndLoading)
{
    load("[defaults]\n");
    main.create_new_workspace();
    // Probe 1 is maximised in workspace 1 and Probe 2 left normal in workspace 0, so that a state
    // carried over from one workspace to the other would be noticed.
    open_probe().placement().frame()->showMaximized();
    main.workspaces().select(0);
    open_probe();
    main.save_configuration();
    main.reopen_config(0);

    EXPECT_FALSE(ZelDataWindow::find_window("Probe", 2)->placement().frame()->isMaximized());
    // Leaves workspace 1 once and comes back to it, because hiding a workspace must not undo the
    // maximised state either.
    for (const int id : {1, 0, 1})
        main.workspaces().select(id);
    EXPECT_TRUE(ZelDataWindow::find_window("Probe", 1)->placement().frame()->isMaximized());
}

TEST_F(Workspaces, SwitchingHandsTheFocusToTheMaximisedWindowAndNotToTheFirst)
{
    QApplication::setActiveWindow(&main);
    QLineEdit* field = nullptr;
    // After the loop, field points to the line edit of the second probe, the maximised one.
    for (const bool maximised : {false, true}) {
        ProbeWindow& probe = open_probe();
        field = new QLineEdit(&probe);
        field->show();
        field->setFocus();
        if (maximised)
            probe.placement().frame()->showMaximized();
    }
    main.create_new_workspace();
    // Moves the focus out of the old workspace, so that it has to be handed back on return.
    main.workspaces().current().setFocus();
    main.workspaces().select(0);

    EXPECT_TRUE(ZelDataWindow::find_window("Probe", 2)->placement().frame()->isMaximized());
    EXPECT_EQ(main.focusWidget(), field);
}

TEST_F(Workspaces, TheViewMenuListsTheWindowsAtHandAndTogglesThem)
{
    open_probe();
    // This leaves Probe 1 in workspace 0, Probe 2 detached and Probe 3 in the new current
    // workspace. The View menu must therefore lack Probe 1, for which menu_entry throws.
    open_probe().detach_from_workspace();
    main.create_new_workspace();
    const QMdiSubWindow& frame = *open_probe().placement().frame();

    EXPECT_THROW(menu_entry({"View", "Probe 1"}), std::runtime_error);
    EXPECT_EQ(menu_entry({"Window", "Probe 2"}).data(), 4001);
    // The first trigger minimises the window and takes away the check mark, the second restores
    // it.
    menu_entry({"View", "Probe 3"}).trigger();
    EXPECT_TRUE(frame.isMinimized());
    EXPECT_FALSE(menu_entry({"View", "Probe 3"}).isChecked());
    menu_entry({"View", "Probe 3"}).trigger();
    EXPECT_FALSE(frame.isMinimized());

    menu_entry({"View", "Message Window"}).trigger();
    EXPECT_FALSE(menu_entry({"View", "Message Window"}).isChecked());
}

} // namespace
