/*
 * Turns a list widget and two buttons into an editor for description files and Fibex channel
 * references. The items of the list widget are the data itself: there is no second copy, files()
 * reads them back as strings, and the other methods change them directly. Adding a file, attaching
 * a Fibex channel and the path actions of the menu leave their result in the list, from where
 * files() collects it.
 */
#include "can/dialogs/database_file_list.h"

#include "base/relative_path.h"
#include "interfaces/description_files.h"
#include "netdb/file_format.h"
#include "widgets/prompts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>

FileFieldKind DatabaseFileList::network_databases()
{
    QStringList patterns;
    for (const CANdbFileFormat& format : CANdbFileFormat::all()) {
        // An extension dbc, for example, becomes the pattern *.dbc.
        if (format.can_read())
            patterns.append("*." + QString::fromStdString(format.extension));
    }
    return {.filter = tr("CAN Description Files") + " (" + patterns.join(' ') + ')',
            .editor = companion::can_database_editor,
            .with_preview = false};
}

DatabaseFileList::DatabaseFileList(QListWidget* list, QAbstractButton* select_button, QAbstractButton* menu_button,
                                   FileFieldKind kind)
    : QObject(list), list_(list), kind_(std::move(kind))
{
    select_button->setIcon(QIcon(":/icons/file_name_choose.svg"));
    menu_button->setIcon(QIcon(":/icons/file_name_menu.svg"));
    connect(select_button, &QAbstractButton::clicked, this, &DatabaseFileList::add_file);
    connect(menu_button, &QAbstractButton::clicked, this, [this] { run_menu(QCursor::pos()); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // A click beside the entries makes no item current, which disables the menu's item
        // actions.
        list_->setCurrentItem(list_->itemAt(position));
        // The position is relative to the viewport, not to the frame of the list.
        run_menu(list_->viewport()->mapToGlobal(position));
    });
}

QStringList DatabaseFileList::files() const
{
    QStringList all;
    for (int row = 0; row < list_->count(); ++row)
        all.append(list_->item(row)->text());
    return all;
}

void DatabaseFileList::set_files(const QStringList& files)
{
    list_->clear();
    list_->addItems(files);
    // With no files, row 0 does not exist and nothing becomes current.
    list_->setCurrentRow(0);
}

void DatabaseFileList::add_file()
{
    const QString name = pick_readable_file(list_->window(), kind_, files().value(0));
    if (name.isEmpty())
        return;
    list_->addItem(relative_to_current_directory(name));
    list_->setCurrentRow(list_->count() - 1);
}

void DatabaseFileList::add_fibex_attach_menu(QMenu& menu)
{
    if (fibex_channels_.empty())
        return;
    QMenu* projects = menu.addMenu(tr("Attach to Fibex"));
    menu.addSeparator();
    QMenu* channels = nullptr;
    for (const auto& [project, channel] : fibex_channels_) {
        // A submenu starts whenever the project changes, so channels of one project must be
        // adjacent: A, A, B gives two submenus, but A, B, A gives three.
        if (!channels || channels->title() != project)
            channels = projects->addMenu(project);
        channels->addAction(channel, this, [this, reference = fibex_url_prefix() + project + "::" + channel] {
            // A reference that is already listed is selected instead of added twice.
            if (!files().contains(reference))
                list_->addItem(reference);
            list_->setCurrentRow(files().indexOf(reference));
        });
    }
}

void DatabaseFileList::run_menu(const QPoint& position)
{
    QListWidgetItem* item = list_->currentItem();
    const QString name = item ? item->text() : QString();
    // For a Fibex reference or no item, both path forms equal the name, so the path actions stay
    // disabled.
    const bool is_file = item && !is_fibex_url(name);
    const QString absolute = is_file ? QFileInfo(name).absoluteFilePath() : name;
    const QString relative = is_file ? relative_to_current_directory(name) : name;

    QMenu menu(list_);
    add_fibex_attach_menu(menu);
    // The actions capture locals by reference and must run before this method returns.
    const auto add = [&](const QString& text, bool enabled, auto action) {
        menu.addAction(text, this, action)->setEnabled(enabled);
    };
    add(tr("Clear"), list_->count() > 0, [&] { list_->clear(); });
    add(tr("Remove Item"), item, [&] { delete item; });
    add(tr("Copy Selected Text to Clipboard"), item, [&] { QGuiApplication::clipboard()->setText(name); });
    menu.addSeparator();
    add(tr("Make absolute path"), absolute != name, [&] { item->setText(absolute); });
    add(tr("Make relative path"), relative != name, [&] { item->setText(relative); });
    menu.addSeparator();
    add(tr("Edit"), is_file, [&] { edit_with_companion(list_->window(), kind_.editor, name); });
    user_prompts().run_menu(menu, position);
}
