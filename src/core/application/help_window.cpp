#include "core/application/help_window.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolBar>

namespace {

constexpr auto first_page = "Introduction.html";
constexpr int file_name_role = Qt::UserRole;
constexpr QSize initial_size(1000, 700);
/// Of the screen, what the window may take at most when it first opens.
constexpr double largest_share_of_screen = 0.9;
/// Of the initial width, what the list of pages takes; the page has the rest.
constexpr int contents_width = 260;
constexpr int page_margin = 14;

QString title_of(const QFileInfo& page)
{
    constexpr int head_size = 1024;
    static const QRegularExpression title("<title>(.+?)</title>");
    QFile file(page.filePath());
    const auto match = title.match(file.open(QFile::ReadOnly) ? QString::fromUtf8(file.read(head_size)) : QString());
    return match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText() : page.baseName();
}

} // namespace

HelpWindow::HelpWindow(QString directory, QWidget* parent)
    : QMainWindow(parent, Qt::Window), directory_(std::move(directory)), contents_(new QListWidget(this)),
      browser_(new QTextBrowser(this))
{
    setWindowTitle(tr("Zel Help"));
    setAttribute(Qt::WA_QuitOnClose, false);
    browser_->document()->setDocumentMargin(page_margin);
    browser_->document()->setDefaultStyleSheet("th { text-align: left; } th, td { padding: 3px 12px 3px 0; }"
                                               "dt { font-weight: bold; margin-top: 6px; }");

    auto* splitter = new QSplitter(this);
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({contents_width, initial_size.width() - contents_width});
    setCentralWidget(splitter);
    resize(initial_size);

    build_tool_bar();
    list_pages();
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::mark_in_contents);
    connect(contents_, &QListWidget::currentItemChanged, this, [this](const QListWidgetItem* item) {
        if (item)
            show_page(item->data(file_name_role).toString());
    });
}

void HelpWindow::show_page(const QString& file_name)
{
    const QDir directory(directory_);
    browser_->setSource(QUrl::fromLocalFile(directory.filePath(directory.exists(file_name) ? file_name : first_page)));
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!placed_)
        place_on_screen();
    show();
    raise();
    activateWindow();
}

void HelpWindow::place_on_screen()
{
    // Left to itself, a window manager may put a window this large partly below the screen's edge.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const QRect available = screen->availableGeometry();
    resize(size().boundedTo(available.size() * largest_share_of_screen));
    QRect frame(QPoint(), size());
    frame.moveCenter(available.center());
    move(frame.topLeft());
    placed_ = true;
}

void HelpWindow::build_tool_bar()
{
    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->toggleViewAction()->setVisible(false);
    const auto add_step = [&](QStyle::StandardPixmap icon, const QString& text, QKeySequence::StandardKey key,
                              auto step, auto available) {
        QAction* action = bar->addAction(style()->standardIcon(icon), text, browser_, step);
        action->setShortcut(key);
        action->setEnabled(false);
        connect(browser_, available, action, &QAction::setEnabled);
    };
    add_step(QStyle::SP_ArrowBack, tr("Back"), QKeySequence::Back, &QTextBrowser::backward,
             &QTextBrowser::backwardAvailable);
    add_step(QStyle::SP_ArrowForward, tr("Forward"), QKeySequence::Forward, &QTextBrowser::forward,
             &QTextBrowser::forwardAvailable);
}

void HelpWindow::list_pages()
{
    for (const QFileInfo& page : QDir(directory_).entryInfoList({"*.html"}, QDir::Files)) {
        auto* item = new QListWidgetItem(title_of(page), contents_);
        item->setData(file_name_role, page.fileName());
    }
    contents_->sortItems();
    for (int row = 0; row < contents_->count(); ++row) {
        if (contents_->item(row)->data(file_name_role) == first_page)
            contents_->insertItem(0, contents_->takeItem(row));
    }
}

void HelpWindow::mark_in_contents(const QUrl& page)
{
    const QSignalBlocker blocker(contents_);
    for (int row = 0; row < contents_->count(); ++row) {
        if (contents_->item(row)->data(file_name_role) == page.fileName())
            contents_->setCurrentRow(row);
    }
}
