#include "core/application/help_client.h"

#include "base/settings.h"
#include "core/application/help_window.h"
#include "widgets/help_request.h"

#include <QApplication>
#include <QFile>

#include <array>

namespace {

struct Language {
    const char* menu_text;
    const char* code;
};

/// By id.
constexpr std::array languages{
    Language{QT_TRANSLATE_NOOP("ZelHelpClient", "German"), "de"},
    Language{QT_TRANSLATE_NOOP("ZelHelpClient", "English"), "en"},
    Language{QT_TRANSLATE_NOOP("ZelHelpClient", "Japanese"), "ja_jp"},
    Language{QT_TRANSLATE_NOOP("ZelHelpClient", "Chinese"), "zh_cn"},
};

QString code_of(int id)
{
    return std::size_t(id) < languages.size() ? languages[id].code : "other";
}

} // namespace

ZelHelpClient::ZelHelpClient(QString program_directory) : program_directory_(std::move(program_directory))
{
    set_help_handler([this](const QString& page) { activate_help_context(page); });
}

ZelHelpClient::~ZelHelpClient()
{
    set_help_handler({});
    delete window_;
}

std::vector<HelpLanguage> ZelHelpClient::installed_languages() const
{
    std::vector<HelpLanguage> installed;
    for (int id = 0; id < int(languages.size()); ++id) {
        if (is_installed(id))
            installed.push_back({id, QCoreApplication::translate("ZelHelpClient", languages[id].menu_text)});
    }
    return installed;
}

int ZelHelpClient::language() const
{
    const int chosen = ZelSettings().read_int(preference::online_help_language);
    const auto installed = installed_languages();
    return is_installed(chosen) || installed.empty() ? chosen : installed.front().id;
}

void ZelHelpClient::set_language(int id)
{
    ZelSettings().write_int(preference::online_help_language, id);
}

void ZelHelpClient::activate_help_context(const QString& context)
{
    // A modal dialog blocks every window but its own children, so its help has to be one of them.
    QWidget* const owner = QApplication::activeModalWidget();
    const QString directory = directory_of(language());
    if (!window_ || window_->parentWidget() != owner || window_->directory() != directory) {
        delete window_;
        window_ = new HelpWindow(directory, owner);
    }
    window_->show_page((context.isEmpty() ? "Introduction" : context) + ".html");
}

QString ZelHelpClient::directory_of(int id) const
{
    return program_directory_ + "/help/zel/" + code_of(id);
}

bool ZelHelpClient::is_installed(int id) const
{
    return QFile::exists(directory_of(id) + "/zel_" + code_of(id) + ".adp");
}
