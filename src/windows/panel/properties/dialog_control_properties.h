#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class ControlSettingsSection;
class ZelPanelItem;

namespace Ui {
class DialogControlPropertiesBase;
}

/// Edits one panel item. It offers the settings that the item's widget has, and leaves those that the user does not
/// touch exactly as they are.
class ZelDialogControlProperties : public QDialog {
    Q_OBJECT

public:
    explicit ZelDialogControlProperties(QWidget* parent = nullptr);
    ~ZelDialogControlProperties() override;

    /// Call it once, before the dialog runs.
    void fill_from_item(const ZelPanelItem& item);
    /// Takes the same item, after the dialog was accepted.
    void apply_to_item(ZelPanelItem& item) const;

private:
    void tab_page_selected();

    std::unique_ptr<Ui::DialogControlPropertiesBase> form_;
    std::vector<std::unique_ptr<ControlSettingsSection>> sections_;
};
