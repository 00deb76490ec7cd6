#pragma once

#include <QMdiSubWindow>

class TvaEditorIO;

/// The frame around one text in the workspace. Both delete themselves when it is closed.
class DocumentWindow : public QMdiSubWindow {
    Q_OBJECT

public:
    DocumentWindow();

    static DocumentWindow& of(const TvaEditorIO& text);
    TvaEditorIO& text() const { return *text_; }

signals:
    /// The first comes before the text is asked, and before the workspace passes the focus on.
    void about_to_close();
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TvaEditorIO* text_;
};
