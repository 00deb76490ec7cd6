#pragma once

#include <QDialog>

class QTextBrowser;

/// The exclusion of liability that the user accepts before the analyser starts.
class ZelDialogDisclaimer : public QDialog {
    Q_OBJECT

public:
    /// Centred on the primary screen, with the translation of "DummyDisclaimer" or else the built-in text.
    ZelDialogDisclaimer();

    void set_text(const QString& html);

private:
    QTextBrowser* text_view_;
};
