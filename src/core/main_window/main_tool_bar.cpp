#include "core/main_window/main_tool_bar.h"

#include "base/settings.h"
#include "core/data_window/data_window_type.h"
#include "core/main_window/data_window_set.h"
#include "core/main_window/main_actions.h"
#include "core/main_window/main_window.h"

namespace {

constexpr QSize icon_size(20, 20);

} // namespace

ZelMainToolBar::ZelMainToolBar(ZelMain& main, const ZelMainActions& actions) : QToolBar(tr("Toolbar"), &main)
{
    setObjectName("main_tool_bar");
    setIconSize(icon_size);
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
}

void ZelMainToolBar::enable_window_buttons(bool enabled)
{
    for (QAction* button : window_buttons_)
        button->setEnabled(enabled);
}

void ZelMainToolBar::add_window_buttons(ZelMain& main)
{
    for (const DataWindowType& type : DataWindowType::types()) {
        if (!ZelDataWindowSet::is_user_creatable(type))
            continue;
        const QString title = translated_window_text(type.title);
        QAction* button = addAction(QIcon(type.icon), translated_window_text(type.menu_text), &main,
                                    [&main, name = type.name] { main.create_data_window(name, nullptr); });
        button->setToolTip(tr("<p><h3>%1</h3>Create a new %2</p>").arg(title, title));
        window_buttons_.push_back(button);
    }
}
