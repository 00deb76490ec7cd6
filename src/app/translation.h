#pragma once

#include <QTranslator>

/// The program's translator, installed for as long as it lives.
///
/// "zel_default.qm" in the current directory comes first; then "zel_<language>.qm", there and beside the program.
class ZelTranslation {
public:
    /// An empty language stands for that of the system's locale.
    explicit ZelTranslation(const QString& language);

    /// The name that was tried last.
    const QString& name() const { return name_; }
    bool is_loaded() const { return loaded_; }

private:
    QTranslator translator_;
    QString name_ = "zel_default";
    bool loaded_ = false;
};
