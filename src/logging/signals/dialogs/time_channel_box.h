#pragma once

#include <QGroupBox>

#include <memory>

class OutputOptionsDialog;

namespace Ui {
class TimeChannelBoxBase;
}

/// The part of an options dialog that chooses between a fixed interval and the values' own times.
class TimeChannelBox : public QGroupBox {
    Q_OBJECT

public:
    explicit TimeChannelBox(QWidget* parent = nullptr);
    ~TimeChannelBox() override;

    void bind_options(OutputOptionsDialog& dialog);
    /// Enables the fields that apply; false while their entries are not usable.
    bool show_state();

private:
    std::unique_ptr<Ui::TimeChannelBoxBase> ui_;
};
