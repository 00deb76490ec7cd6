#include "windows/scope/scope_graph.h"

#include "widgets/graph/graph_signal.h"
#include "windows/scope/scope.h"

#include <QMenu>

namespace {

struct XScale {
    const char* text;
    int milliseconds;
};

constexpr XScale xscales[] = {{"10s", 10'000}, {"1s", 1000}, {"100ms", 100}, {"10ms", 10}, {"1ms", 1}};

/// What a configuration stores of the font and the curves, in a form that can be compared.
QVariantList appearance_of(const QGraphWindow& graph)
{
    QVariantList values{graph.font_size()};
    for (const auto& curve : graph.curves()) {
        values += {int(curve->draw_mode()), curve->color(), curve->has_user_limits(), curve->user_lower(),
                   curve->user_upper()};
    }
    return values;
}

} // namespace

ZelGraphWindow::ZelGraphWindow(ZelScope* scope) : QGraphWindow(scope, "graph"), scope_(scope) {}

void ZelGraphWindow::show_context_menu(const QPoint& global_position)
{
    const QPointer still_there(this);
    const QVariantList before = appearance_of(*this);
    QGraphWindow::show_context_menu(global_position);
    if (still_there && appearance_of(*this) != before)
        emit appearance_changed();
}

void ZelGraphWindow::extend_context_menu(QMenu* menu)
{
    menu->addAction(tr("Properties"), scope_, &ZelScope::open_properties_dialog)->setEnabled(!is_online());
    menu->addAction(tr("Insert Signals"), scope_, &ZelScope::open_signal_dialog)->setEnabled(!is_online());
    menu->addAction(tr("Log to File Settings"), scope_, &ZelScope::open_log_to_file_dialog)->setEnabled(!is_online());
    scope_->add_workspace_action(*menu);

    QMenu* scales = menu->addMenu(tr("Set X-Scale"));
    for (const XScale& scale : xscales) {
        QAction* action =
            scales->addAction(scale.text, scope_, [this, scale] { scope_->set_xscale(scale.milliseconds); });
        action->setCheckable(true);
        action->setChecked(scale.milliseconds == scope_->xscale());
    }
    menu->addSeparator();
}
