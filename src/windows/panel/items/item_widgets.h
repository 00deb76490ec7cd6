#pragma once

// Qt's widgets with the further properties that panels store.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

/// The text of a new item: the name of its type in the user's language, and its number.
QString numbered_item_text(const char* type_name, int number);

/// A button that names the windows it brings up.
class ZelPanelPushButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString activationList READ activationList WRITE setActivationList)

public:
    using QPushButton::QPushButton;

    /// Window identifiers, separated by "|".
    QString activationList() const { return activation_list_; }
    void setActivationList(const QString& list) { activation_list_ = list; }

private:
    QString activation_list_;
};

/// A line editor for a number in one of four bases.
class ZelPanelLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
    Q_PROPERTY(int numDigits READ numDigits WRITE setNumDigits)

public:
    enum Mode : int { Hex, Dec, Oct, Bin };
    Q_ENUM(Mode)

    using QLineEdit::QLineEdit;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    /// Above 0 it limits the text's length, from the first value shown after `setMode` on.
    int numDigits() const { return digits_; }
    void setNumDigits(int digits) { digits_ = digits; }

    /// 0 for a text that is no number. Other bases than ten show the 32 bits of a signed number.
    double value() const;
    void setValue(int value);
    void setValue(double value);

private:
    void apply_length();

    Mode mode_ = Dec;
    int digits_ = 0;
    bool length_applied_ = false;
};

/// A combo box whose entries a script can replace.
class ZelPanelComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(QString currentText READ currentText WRITE setCurrentText)

public:
    using QComboBox::QComboBox;

    QStringList items() const;
    void setItems(const QStringList& texts);
    /// "_@a|b" makes a and b the entries. Any other text selects its entry or, without one, renames the current entry.
    void setCurrentText(const QString& text);
};

/// A text browser that gives its text back as it was set.
class ZelPanelTextBrowser : public QTextBrowser {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    using QTextBrowser::QTextBrowser;

    QString text() const { return text_; }
    void setText(const QString& text);

private:
    QString text_;
};
