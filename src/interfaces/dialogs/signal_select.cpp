#include "interfaces/dialogs/signal_select.h"

#include "interfaces/dialogs/signal_select_list_view.h"
#include "interfaces/notification.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "widgets/help_request.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr QSize initial_size(1000, 480);
constexpr int page_margin = 10;

QPointer<ZelSignalSelect> shared_dialog;
/// The interfaces that existed when the shared dialog was filled.
std::vector<ZelSignalIf*> known_interfaces;

std::vector<const ZelSignal*> accepted_signals(const ZelSignalIf& interface, const ZelSignalFilter& filter)
{
    std::vector<const ZelSignal*> accepted;
    for (const ZelSignal* signal : interface.signal_list()) {
        if (filter.accepts(*signal))
            accepted.push_back(signal);
    }
    return accepted;
}

void discard_on_changes(const ZelSignalIfNotification* notification)
{
    using Source = ZelSignalIfNotification;
    QObject::connect(notification, &Source::signal_selection_discarded, shared_dialog, &zel_signal_select_discard);
    QObject::connect(notification, &Source::interface_created, shared_dialog, &zel_signal_select_discard);
    QObject::connect(notification, &Source::interface_removed, shared_dialog, &zel_signal_select_discard);
}

void create_shared_dialog(QWidget* window, const ZelSignalFilter& filter)
{
    shared_dialog = new ZelSignalSelect(window, filter);
    known_interfaces = ZelSignalIf::interfaces();
    for (const ZelSignalIf* interface : known_interfaces) {
        if (interface->notification())
            discard_on_changes(interface->notification());
    }
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, shared_dialog, &QObject::deleteLater);
}

/// Leaves the dialog hidden, at its place on the screen and without receivers.
void hand_over_shared_dialog(QWidget* window)
{
    ZelSignalSelect& dialog = *shared_dialog;
    const QPoint position = dialog.pos();
    const bool was_placed = dialog.isVisible() || dialog.testAttribute(Qt::WA_Moved);
    dialog.hide();
    dialog.setParent(window, dialog.windowFlags());
    if (was_placed)
        dialog.move(position);
    QObject::disconnect(&dialog, &ZelSignalSelect::selected, nullptr, nullptr);
}

} // namespace

bool ZelSignalFilter::accepts(const ZelSignal& signal) const
{
    const bool type_passes = value_type == ZelSignalType::none || value_type == signal.value_type();
    const bool direction_passes = direction == ZelSignalDirection::none || direction == signal.direction() ||
                                  signal.direction() == ZelSignalDirection::input_output;
    return !signal.name().isEmpty() && signal.is_defined() && type_passes && direction_passes;
}

ZelSignalSelect::ZelSignalSelect(QWidget* parent, const ZelSignalFilter& filter)
    : QDialog(parent), filter_(filter), pages_(new QTabWidget(this)),
      tree_(add_page(tr("Message Tree"), new SignalSelectListView(SignalSelectListView::Shape::tree))),
      list_(add_page(tr("Signal List"), new SignalSelectListView(SignalSelectListView::Shape::list)))
{
    setObjectName("signal_select");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(tr("&Add"), QDialogButtonBox::ApplyRole);
    QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    connect(add, &QPushButton::clicked, this, &ZelSignalSelect::add_selected);
    connect(help, &QPushButton::clicked, this, &ZelSignalSelect::context_help);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &ZelSignalSelect::activate_help_context, &request_help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    add->setDefault(true);
    resize(initial_size);

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (const ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (filter.interface && filter.interface != interface)
            continue;
        const auto accepted = accepted_signals(*interface, filter);
        tree_->add_interface(interface->name(), accepted);
        list_->add_interface(interface->name(), accepted);
    }
    tree_->finish_filling();
    list_->finish_filling();
    QGuiApplication::restoreOverrideCursor();
}

SignalSelectListView* ZelSignalSelect::add_page(const QString& title, SignalSelectListView* view)
{
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(page_margin, page_margin, page_margin, page_margin);
    layout->addWidget(view);
    pages_->addTab(page, title);
    connect(view, &QTreeWidget::itemDoubleClicked, this, &ZelSignalSelect::doubleClicked);
    return view;
}

void ZelSignalSelect::add_selected()
{
    SignalSelectListView* view = pages_->currentIndex() == 0 ? tree_ : list_;
    const auto chosen = view->selected_signals();
    view->clearSelection();
    for (const auto& [interface_name, signal_name] : chosen)
        emit selected(interface_name, signal_name);
}

void ZelSignalSelect::doubleClicked(QTreeWidgetItem* item)
{
    item->setSelected(false);
    if (const auto chosen = SignalSelectListView::signal_of(*item))
        emit selected(chosen->interface_name, chosen->signal_name);
}

void ZelSignalSelect::context_help()
{
    emit activate_help_context("SignalSelectionDialog");
}

ZelSignalSelect* zel_signal_select_prepare(QWidget* window, bool modal, const ZelSignalFilter& filter)
{
    if (shared_dialog && (shared_dialog->filter() != filter || known_interfaces != ZelSignalIf::interfaces()))
        zel_signal_select_discard();
    if (shared_dialog)
        hand_over_shared_dialog(window);
    else
        create_shared_dialog(window, filter);

    shared_dialog->setModal(modal);
    shared_dialog->setWindowIcon(window->windowIcon());
    shared_dialog->setWindowTitle(window->windowTitle() + ' ' + ZelSignalSelect::tr("Signal Selection"));
    return shared_dialog;
}

void zel_signal_select_discard()
{
    if (!shared_dialog)
        return;
    // The dialog may be running or reporting a signal just now, so its deletion waits.
    shared_dialog->reject();
    shared_dialog->setObjectName({});
    shared_dialog->deleteLater();
    shared_dialog.clear();
}

void zel_signal_select_detach(const QWidget* window)
{
    if (shared_dialog && shared_dialog->parentWidget() == window)
        hand_over_shared_dialog(nullptr);
}
