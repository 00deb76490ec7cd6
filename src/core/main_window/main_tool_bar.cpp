#include "core/main_window/main_tool_bar.h"

#include "base/settings.h"
#include "core/data_window/data_window_type.h"
#include "core/main_window/data_window_set.h"
#include "core/main_window/main_actions.h"
#include "core/main_window/main_window.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr QSize icon_size(20, 20);

// Sixteen labelled buttons would need a window of about 1000 pixels. With labels a little smaller than the menus'
// and buttons no wider than their labels, the whole bar, Start and Stop at its end, fits the default width of 750.
constexpr qreal label_scale = 0.85;
/// Room beside the label on either side, just outside the frame that a button draws when the pointer is on it.
constexpr int label_margin = 3;

QFont label_font(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * label_scale);
    else
        font.setPixelSize(qRound(font.pixelSize() * label_scale));
    return font;
}

} // namespace

ZelMainToolBar::ZelMainToolBar(ZelMain& main, const ZelMainActions& actions) : QToolBar(tr("Toolbar"), &main)
{
    setObjectName("main_tool_bar");
    setIconSize(icon_size);
    // The bar has the top of the window to itself, so a handle to move it would only take room.
    setMovable(false);
    addActions({actions.new_configuration, actions.open, actions.save});
    addSeparator();
    addAction(actions.interface_list);
    addSeparator();
    add_window_buttons(main);
    addSeparator();
    addAction(actions.clear_messages);
    addSeparator();
    addActions({actions.compile, actions.start, actions.stop});
    apply_preferences();
}

void ZelMainToolBar::apply_preferences()
{
    const bool icons_only = ZelSettings().read_bool(preference::dont_show_toolbutton_labels);
    setToolButtonStyle(icons_only ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    fit_buttons();
}

void ZelMainToolBar::enable_window_buttons(bool enabled)
{
    for (QAction* button : window_buttons_)
        button->setEnabled(enabled);
}

void ZelMainToolBar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit_buttons();
}

void ZelMainToolBar::add_window_buttons(ZelMain& main)
{
    for (const DataWindowType& type : DataWindowType::types()) {
        if (!ZelDataWindowSet::is_user_creatable(type) || (type.flags & DataWindowType::menu_only))
            continue;
        const QString title = translated_window_text(type.title);
        QAction* button = addAction(QIcon(type.icon), translated_window_text(type.menu_text), &main,
                                    [&main, name = type.name] { main.create_data_window(name, nullptr); });
        button->setToolTip(tr("<p><h3>%1</h3>Create a new %2</p>").arg(title, title));
        window_buttons_.push_back(button);
    }
}

void ZelMainToolBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    fit_window_buttons();
}

void ZelMainToolBar::fit_window_buttons()
{
    if (toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    int labelled_width = 2 * (layout()->contentsMargins().left() + layout()->spacing());
    for (QAction* action : actions()) {
        if (QWidget* button = widgetForAction(action))
            labelled_width += button->maximumWidth() + layout()->spacing();
    }
    const Qt::ToolButtonStyle style = labelled_width > width() ? Qt::ToolButtonIconOnly : toolButtonStyle();
    for (QAction* action : window_buttons_) {
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
            button && button->toolButtonStyle() != style)
            button->setToolButtonStyle(style);
    }
}

void ZelMainToolBar::fit_buttons()
{
    const QFont labels = label_font(font());
    const QFontMetrics metrics(labels);
    const bool labelled = toolButtonStyle() != Qt::ToolButtonIconOnly;
    for (QAction* action : actions()) {
        QWidget* button = action->isSeparator() ? nullptr : widgetForAction(action);
        if (!button)
            continue;
        const int label = labelled ? metrics.horizontalAdvance(action->iconText()) : 0;
        button->setFont(labels);
        button->setMaximumWidth(std::max(label, iconSize().width()) + 2 * label_margin);
    }
    fit_window_buttons();
}
