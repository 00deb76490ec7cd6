#pragma once

#include "can/acceptance_filter.h"
#include "can/dialogs/id_pattern_edit.h"

class QAbstractButton;

/// Works the widgets of a form that show one acceptance filter twice, as code and mask and as a bit pattern:
/// `cb_std_block_all`, `pb_std_pass_all`, `pb_std_extend`, `le_std_code`, `le_std_mask` and `le_std_bits`, or the same
/// with "ext". It belongs to the form.
class AcceptanceFilterEditor final : public QObject {
    Q_OBJECT

public:
    AcceptanceFilterEditor(QWidget& form, bool extended);

    void set_filter(const CanAcceptanceFilter& filter);
    CanAcceptanceFilter filter() const;

private:
    /// Writes the pattern into the three fields, except the one that is being typed in.
    void show_pattern(IdPattern pattern, const QLineEdit* source = nullptr);
    IdPattern numbers() const;
    uint32_t max_id() const;
    void pass_all();
    void extend_by_id();
    void show_state();

    const bool extended_;
    CanAcceptanceFilter loaded_;
    bool showing_ = false;

    QAbstractButton* block_all_;
    QAbstractButton* extend_;
    QLineEdit* code_;
    QLineEdit* mask_;
    QLineEdit* bits_;
};
