#include "app/translation.h"

#include "base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

ZelTranslation::ZelTranslation(const QString& language)
{
    loaded_ = translator_.load(name_, QDir::currentPath());
    if (!loaded_) {
        name_ = "zel_" + (language.isEmpty() ? QLocale::system().name() : language);
        loaded_ = translator_.load(name_, QDir::currentPath()) || translator_.load(name_, application_directory());
    }
    QCoreApplication::installTranslator(&translator_);
}
