#pragma once

#include <QCoreApplication>
#include <QStringList>

class QPixmap;
class QWidget;

/// Saves a picture of a graph under a name that the user chooses; the name's extension decides the image format.
class QGraphScreenshot {
    Q_DECLARE_TR_FUNCTIONS(QGraphScreenshot)

public:
    /// Offers `last_name` and returns the name to offer next time: empty when the user cancelled the file dialog.
    static QString save(QWidget* parent, const QPixmap& picture, const QString& last_name);

private:
    static QString ask_for_name(QWidget* parent, const QString& last_name, const QStringList& formats);
    static bool may_overwrite(QWidget* parent, const QString& name);
};
