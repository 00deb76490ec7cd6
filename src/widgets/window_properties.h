#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class WindowProperties;
}

/// Asks for the title, the update rate and the identifier of a data window.
class ZelWindowProperties : public QDialog {
    Q_OBJECT

public:
    explicit ZelWindowProperties(QWidget* parent = nullptr);
    ~ZelWindowProperties() override;

    QString title() const;
    void set_title(const QString& title);
    QString identifier() const;
    void set_identifier(const QString& identifier);
    /// In milliseconds; 0 for a text that is no number.
    int update_rate() const;
    void set_update_rate(int rate_ms);

private:
    std::unique_ptr<Ui::WindowProperties> ui_;
};
