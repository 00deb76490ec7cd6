#pragma once

#include <QGroupBox>

#include <memory>

class OutputOptionsDialog;

namespace Ui {
class NoValueControlBoxBase;
}

/// The part of an options dialog that sets up a NoValueRule.
class NoValueControlBox : public QGroupBox {
    Q_OBJECT

public:
    explicit NoValueControlBox(QWidget* parent = nullptr);
    ~NoValueControlBox() override;

    void bind_options(OutputOptionsDialog& dialog);
    /// Enables the fields that apply; false while their entries are not usable.
    bool show_state();

private:
    std::unique_ptr<Ui::NoValueControlBoxBase> ui_;
};
