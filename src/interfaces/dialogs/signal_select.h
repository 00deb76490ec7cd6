#pragma once

#include "interfaces/signal.h"

#include <QDialog>

class QTabWidget;
class QTreeWidgetItem;
class SignalSelectListView;

/// Which signals the selection dialog offers; by default every defined one.
struct ZelSignalFilter {
    const ZelSignalIf* interface = nullptr;
    ZelSignalType value_type = ZelSignalType::none;
    /// A signal that is both input and output passes every direction.
    ZelSignalDirection direction = ZelSignalDirection::none;

    bool accepts(const ZelSignal& signal) const;
    bool operator==(const ZelSignalFilter&) const = default;
};

/// Lets the user pick signals from a tree or a flat list. All openers share one, see `zel_signal_select_open`.
class ZelSignalSelect : public QDialog {
    Q_OBJECT

public:
    ZelSignalSelect(QWidget* parent, const ZelSignalFilter& filter);

    const ZelSignalFilter& filter() const { return filter_; }
    /// Reports what is selected on the page on show; a node of the tree stands for every signal below it.
    void add_selected();

signals:
    void selected(const QString& interface_name, const QString& signal_name);
    void activate_help_context(const QString& page);

private:
    SignalSelectListView* add_page(const QString& title, SignalSelectListView* view);
    void doubleClicked(QTreeWidgetItem* item);
    void context_help();

    const ZelSignalFilter filter_;
    QTabWidget* pages_;
    SignalSelectListView* tree_;
    SignalSelectListView* list_;
};

/// The shared dialog, belonging to the window and with no receiver of `selected`.
ZelSignalSelect* zel_signal_select_prepare(QWidget* window, bool modal, const ZelSignalFilter& filter = {});

/// The shared dialog, reporting to the window's `insert_signal(interface name, signal name)`. Show or run it, and do
/// not keep the pointer: the dialog is discarded when interfaces or their signals change.
template <class Window>
ZelSignalSelect* zel_signal_select_open(Window* window, bool modal, const ZelSignalFilter& filter = {})
{
    ZelSignalSelect* dialog = zel_signal_select_prepare(window, modal, filter);
    QObject::connect(dialog, &ZelSignalSelect::selected, window, &Window::insert_signal);
    return dialog;
}

/// Closes the shared dialog; the next opening builds a new one.
void zel_signal_select_discard();

/// Takes the shared dialog away from a window that is being deleted, so that it survives.
void zel_signal_select_detach(const QWidget* window);
