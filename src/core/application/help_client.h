#pragma once

#include <QPointer>
#include <QString>

#include <vector>

class HelpWindow;

struct HelpLanguage {
    int id; ///< as kept in the settings store
    QString menu_text;
};

/// Shows the pages of the manual in the user's help language. While it lives, it serves `request_help`.
class ZelHelpClient {
public:
    /// The pages lie in "help/zel/<language>" below the directory.
    explicit ZelHelpClient(QString program_directory);
    ZelHelpClient(const ZelHelpClient&) = delete;
    ZelHelpClient& operator=(const ZelHelpClient&) = delete;
    ~ZelHelpClient();

    /// Those of German, English, Japanese and Chinese whose profile file is there.
    std::vector<HelpLanguage> installed_languages() const;
    /// The stored choice when that is installed, else the first language that is.
    int language() const;
    /// Stores the choice; it holds from the next page on.
    void set_language(int id);

    /// An empty context stands for the introduction.
    void activate_help_context(const QString& context);

private:
    QString directory_of(int id) const;
    bool is_installed(int id) const;

    QString program_directory_;
    QPointer<HelpWindow> window_;
};
