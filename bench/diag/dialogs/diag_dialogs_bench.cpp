#include "diag/dialogs/dialog_diag_if_settings.h"
#include "diag/large_module.h"
#include "support/fake_host.h"
#include "support/files.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int entity_count = 50'000;
constexpr int signal_selection_tab = 2;
constexpr int signal_settings_tab = 5;

/// An interface on the module that measures every other entity, half of them on a raster.
struct Setup {
    Setup()
    {
        const QString path = folder.write("body.a2l", large_a2l_module(entity_count));
        diag.set_description_files({path});
        PhList<PhEntityRef> references;
        for (int index = 0; index < entity_count; index += 2) {
            auto& reference = references.append_new();
            reference.set_name(QString::asprintf("sig_%05d", index).toStdString());
            reference.rate = ph_int(100);
            if (index % 4 == 0)
                reference.raster_name = ph_string("fast");
        }
        diag.set_entity_refs(std::move(references));
        host.clear_log();
    }

    std::unique_ptr<ZelDialogDiagIfSettings> open()
    {
        auto dialog = std::make_unique<ZelDialogDiagIfSettings>(nullptr, &diag);
        dialog->show_settings(diag.settings(), diag.description_set(), &diag.entity_refs());
        dialog->show();
        return dialog;
    }

    /// Shows the tab and whatever it fills.
    static void show_tab(ZelDialogDiagIfSettings& dialog, int tab)
    {
        dialog.findChild<QTabWidget*>("tab_main")->setCurrentIndex(tab);
        QApplication::processEvents();
    }

    std::unique_ptr<ZelDialogDiagIfSettings> open_selection()
    {
        auto dialog = open();
        show_tab(*dialog, signal_selection_tab);
        return dialog;
    }

    test_support::TempDir folder;
    test_support::FakeHost host;
    ZelDiagIf diag{&host, &host.notification};
};

int listed(ZelDialogDiagIfSettings& dialog)
{
    const QTreeWidgetItem* root = dialog.findChild<QTreeWidget*>("lv_entities")->topLevelItem(0);
    return root ? root->childCount() : 0;
}

/// Opens the dialog on the entity list: fills it and selects what the interface measures.
void open_entity_selection(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        auto dialog = setup.open_selection();
        state.PauseTiming();
        if (listed(*dialog) != entity_count)
            state.SkipWithError("not every entity is listed");
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(open_entity_selection)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Hides every entity that a filter does not name.
void filter_entities(benchmark::State& state)
{
    Setup setup;
    auto dialog = setup.open_selection();
    auto* filter = dialog->findChild<QLineEdit*>("le_filter");
    for (auto _ : state) {
        filter->setText("group 42");
        dialog->apply_filter_text();
        QApplication::processEvents();

        state.PauseTiming();
        dialog->show_all_entities();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(filter_entities)->Unit(benchmark::kMillisecond)->Iterations(3);

/// OK after a change of the selection under a filter: the references follow it, the interface binds them and the
/// dialog closes.
void apply_entity_selection(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = setup.open_selection();
        dialog->findChild<QLineEdit*>("le_filter")->setText("group 5 ");
        dialog->apply_filter_text();
        auto* entities = dialog->findChild<QTreeWidget*>("lv_entities");
        entities->topLevelItem(0)->child(1)->setSelected(true);
        state.ResumeTiming();

        setup.diag.apply_settings(dialog->settings());
        const bool applied = setup.diag.entity_refs().count() == entity_count / 2 + 1;
        // The dialog closes, with its 50,000 items, before the user sees the result.
        dialog.reset();

        if (!applied)
            state.SkipWithError("the selection was not applied");
    }
}
BENCHMARK(apply_entity_selection)->Unit(benchmark::kMillisecond)->Iterations(3);

QTreeWidget& entity_list(ZelDialogDiagIfSettings& dialog)
{
    return *dialog.findChild<QTreeWidget*>("lv_entities");
}

/// Clicks an entity of the list, as the user does, and waits for the list to be painted again.
void click_entity(QTreeWidget& entities, int row)
{
    const QRect rect = entities.visualItemRect(entities.topLevelItem(0)->child(row));
    QTest::mouseClick(entities.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    entities.viewport()->repaint();
}

/// One click in the list, with every other entity selected: it toggles an entity and paints the list again.
void click_in_entity_list(benchmark::State& state)
{
    Setup setup;
    auto dialog = setup.open_selection();
    QTreeWidget& entities = entity_list(*dialog);
    QApplication::setActiveWindow(dialog.get());
    entities.setFocus();
    QApplication::processEvents();
    for (auto _ : state)
        click_entity(entities, 3);
    if (entities.topLevelItem(0)->child(3)->isSelected() != (state.iterations() % 2 == 1))
        state.SkipWithError("the click did not toggle the entity");
}
BENCHMARK(click_in_entity_list)->Unit(benchmark::kMillisecond)->Iterations(6);

/// OK as the user presses it after a click in the list: the list loses the focus and is painted again, the references
/// follow the selection, the interface binds them and the dialog closes.
void press_ok_after_click(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = setup.open_selection();
        QTreeWidget& entities = entity_list(*dialog);
        QApplication::setActiveWindow(dialog.get());
        entities.setFocus();
        click_entity(entities, 1);
        QApplication::processEvents();
        const int before = setup.diag.entity_refs().count();
        state.ResumeTiming();

        QTest::mouseClick(dialog->findChild<QPushButton*>("pb_ok"), Qt::LeftButton);
        QApplication::processEvents();
        setup.diag.apply_settings(dialog->settings());
        const bool applied = setup.diag.entity_refs().count() != before;
        dialog.reset();

        if (!applied)
            state.SkipWithError("the selection was not applied");
    }
}
BENCHMARK(press_ok_after_click)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Shows the rasters and rates of 25,000 references.
void open_signal_settings(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = setup.open();
        state.ResumeTiming();

        Setup::show_tab(*dialog, signal_settings_tab);

        state.PauseTiming();
        if (dialog->findChild<QTableWidget*>("table_signal_settings")->rowCount() != entity_count / 2)
            state.SkipWithError("not every reference has its row");
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(open_signal_settings)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
