#pragma once

#include <QWidget>

#include <cstdint>

class QComboBox;

/// Lets the user choose a key and one modifier, as a code of "base/key_code.h".
class ZelSelectKey : public QWidget {
    Q_OBJECT

public:
    explicit ZelSelectKey(QWidget* parent = nullptr, uint32_t code = 0);

    /// A key that is not on offer leaves the chosen key as it is.
    void set_key(uint32_t code);
    uint32_t key() const;
    /// "CTRL+A"
    QString key_text() const;

signals:
    /// The user chose another key or modifier.
    void key_changed(uint32_t code);

private:
    QComboBox* modifier_box_;
    QComboBox* key_box_;
};
