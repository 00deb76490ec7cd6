#pragma once

#include "windows/panel/properties/settings_section.h"

#include <QStringList>

/// The page "Window List": the data windows that a panel button brings up.
class ControlWindowListSection : public ControlSettingsSection {
public:
    explicit ControlWindowListSection(const Form& form) : ControlSettingsSection(form) {}

    void fill(const ZelPanelItem& item) override;
    void apply(ZelPanelItem& item) const override;

private:
    void add_row(const QString& identifier, const QString& title);

    QStringList stored_identifiers_;
};
