#include "widgets/preview_file_dialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTextEdit>

namespace {

constexpr int max_preview_lines = 40;
/// A binary file may begin with "#" by chance and hold no line end at all.
constexpr qint64 max_line_bytes = 16 * 1024;
constexpr QColor paper_color(0xc0, 0xc0, 0xc0);
constexpr int preview_min_width = 200;
constexpr QSize dialog_size(860, 460);

QString leading_comment(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};

    QString comment;
    for (int count = 0; count < max_preview_lines && file.peek(1) == "#"; ++count) {
        const QByteArray line = file.readLine(max_line_bytes);
        comment += QString::fromUtf8(line.mid(1));
        if (!line.endsWith('\n'))
            return comment + '\n';
    }
    return comment;
}

/// Rich text may name files to embed, and a device or a pipe among them would be read without end.
class SelfContainedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int /*type*/, const QUrl& /*name*/) override
    {
        // Without a picture, Qt would try the file itself.
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

} // namespace

Preview::Preview(QWidget* parent) : QWidget(parent), view_(new QTextEdit(this))
{
    view_->setDocument(new SelfContainedDocument(view_));
    QPalette paper = view_->palette();
    paper.setColor(QPalette::Base, paper_color);
    paper.setColor(QPalette::Text, Qt::black);
    view_->setPalette(paper);
    view_->setReadOnly(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
}

void Preview::previewUrl(const QUrl& url)
{
    // Plain text would otherwise inherit the format that a rich text left behind.
    view_->clear();
    view_->setCurrentCharFormat({});
    if (url.isLocalFile())
        view_->setText(leading_comment(url.toLocalFile()));
    else if (!url.isEmpty())
        view_->setText(tr("I only show local files!"));
}

PreviewFileDialog::PreviewFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setModal(true);
    setOption(DontUseNativeDialog);
    setFileMode(ExistingFile);
    setViewMode(List);

    auto* preview = new Preview(this);
    preview->setMinimumWidth(preview_min_width);
    if (auto* splitter = findChild<QSplitter*>()) {
        splitter->addWidget(preview);
        splitter->setCollapsible(splitter->indexOf(preview), false);
    } else {
        layout()->addWidget(preview);
    }
    resize(dialog_size);

    // Qt's own dialog reports paths; only native ones emit currentUrlChanged.
    const auto show_path = [preview](const QString& path) { preview->previewUrl(QUrl::fromLocalFile(path)); };
    connect(this, &QFileDialog::currentChanged, preview, show_path);
    connect(this, &QFileDialog::directoryEntered, preview, show_path);
}

void PreviewFileDialog::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void PreviewFileDialog::setFilters(const QString& filters)
{
    setNameFilters(filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
}

QString PreviewFileDialog::selectedFile() const
{
    return selectedFiles().value(0);
}
