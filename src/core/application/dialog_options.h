#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;

/// Edits the user's preferences. Accepting it stores those whose check box was changed.
class ZelDialogOptions : public QDialog {
    Q_OBJECT

public:
    explicit ZelDialogOptions(QWidget* parent = nullptr);

    void accept() override;

private:
    struct Option {
        QCheckBox* box;
        const char* key;
        bool inverted; ///< the key says "don't" where the box says "do"
    };

    std::vector<Option> options_;
};
