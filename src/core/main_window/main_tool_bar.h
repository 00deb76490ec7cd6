#pragma once

#include <QToolBar>

#include <vector>

class ZelMain;
struct ZelMainActions;

/// The main window's buttons: its commands, and one for each type of data window.
class ZelMainToolBar : public QToolBar {
    Q_OBJECT

public:
    ZelMainToolBar(ZelMain& main, const ZelMainActions& actions);

    /// Shows or hides the texts under the buttons, as the user's preferences say.
    void apply_preferences();
    void enable_window_buttons(bool enabled);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void add_window_buttons(ZelMain& main);
    /// Gives the buttons a smaller font than the bar's, and makes each as narrow as its label allows.
    void fit_buttons();
    /// Drops the labels of the window buttons while the labelled bar is wider than the window.
    void fit_window_buttons();

    std::vector<QAction*> window_buttons_;
};
