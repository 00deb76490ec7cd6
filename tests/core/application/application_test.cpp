/*
 * Operates the option, help, disclaimer, splash and description windows through their own widgets,
 * which child<>() finds by type and object name, and checks what is then shown or stored. The help
 * tests also go through the installed pages themselves and open real local connections to the
 * listening socket. Where an effect arrives through the event loop, wait_until() gives it time
 * before the check.
 */
#include "base/settings.h"
#include "core/application/dialog_describe_config.h"
#include "core/application/dialog_disclaimer.h"
#include "core/application/dialog_options.h"
#include "core/application/help_client.h"
#include "core/application/help_window.h"
#include "core/application/listen_socket.h"
#include "core/application/splash.h"
#include "support/files.h"
#include "support/gui.h"

#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>
#include <QTextBrowser>
#include <gtest/gtest.h>

using test_support::child;

TEST(Options, StoresOnlyWhatChangedAndOnlyOnOk)
{
    // Cancel has to come first: the check at the top of the second pass is what proves that the
    // cancelled click stored nothing. After OK the entry exists, and a third pass would fail
    // there.
    for (const char* button : {"buttonCancel", "buttonOk"}) {
        EXPECT_FALSE(ZelSettings().entry_list("").contains(preference::dont_show_toolbutton_labels));
        ZelDialogOptions dialog;
        test_support::screenshot(dialog, "options");
        child<QCheckBox>(dialog, "cb_text_labels").click();
        child<QPushButton>(dialog, button).click();
    }
    EXPECT_TRUE(ZelSettings().read_bool(preference::dont_show_toolbutton_labels));
    // An option left untouched gets no entry, not even one holding its default.
    EXPECT_FALSE(ZelSettings().entry_list("").contains(preference::disable_splash_window));
}

TEST(Help, AModalDialogGetsItsPageInAnInstalledLanguageAndInAWindowItDoesNotBlock)
{
    ZelHelpClient client(test_support::beside_programs("."));
    client.set_language(0);
    ASSERT_EQ(client.installed_languages().size(), 1u);
    EXPECT_EQ(client.language(), 1);

    ZelDialogOptions dialog;
    dialog.setModal(true);
    dialog.show();
    child<QPushButton>(dialog, "pb_help").click();
    // The window is looked up below the dialog because a modal dialog blocks input to other
    // windows except its own children.
    auto& window = child<HelpWindow>(dialog);
    EXPECT_TRUE(child<QTextBrowser>(window).toPlainText().contains("Disable memory optimization"));

    // An empty context leads to the introduction, shown in the window that is already open.
    client.activate_help_context("");
    EXPECT_EQ(child<QTextBrowser>(window).source().fileName(), "Introduction.html");
    test_support::screenshot(window, "help");
}

TEST(Help, TheWindowOpensWhollyOnItsScreenAndStaysWhereTheUserPutsIt)
{
    QWidget main_window;
    HelpWindow window(test_support::beside_programs("help/zel/en"), &main_window);
    window.show_page("Introduction.html");
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.geometry())) << "on " << available.width() << " x " << available.height();

    // A small move by hand; a second show_page() must not place the window anew.
    const QPoint moved = window.pos() + QPoint(5, 5);
    window.move(moved);
    window.show_page("Preferences.html");
    EXPECT_EQ(window.pos(), moved);
}

TEST(Help, EveryLinkLeadsToAPage)
{
    const QDir pages(test_support::beside_programs("help/zel/en"));
    for (const QString& page : pages.entryList({"*.html"})) {
        // The capture stops at a quote or a #, so page.html#part yields page.html, and a bare
        // #part matches nothing. The rest is taken as a file in the page directory, so a web
        // address would count as missing.
        auto links = QRegularExpression("href=\"([^\"#]+)").globalMatch(test_support::read_file(pages.filePath(page)));
        while (links.hasNext()) {
            const QString target = links.next().captured(1);
            EXPECT_TRUE(pages.exists(target)) << qPrintable(page + " links to " + target);
        }
    }
}

TEST(Help, TheBackChannelIsLocalAndKeepsOnlyTheLatestConnection)
{
    ZelListenSocket listener;
    EXPECT_TRUE(listener.serverAddress().isLoopback());
    QTcpSocket first, second;
    for (QTcpSocket* socket : {&first, &second}) {
        socket->connectToHost(listener.serverAddress(), listener.serverPort());
        ASSERT_TRUE(socket->waitForConnected());
    }
    // A connection can be established before the listener has accepted it, so the first socket is
    // dropped some time after the second connects.
    EXPECT_TRUE(test_support::wait_until([&] { return first.state() == QTcpSocket::UnconnectedState; }));
    EXPECT_EQ(second.state(), QTcpSocket::ConnectedState);
}

TEST(StartUpWindows, OnlyAcceptAcceptsTheDisclaimerAndOnlyAnArmedSplashYieldsToTheMouse)
{
    ZelDialogDisclaimer disclaimer;
    test_support::screenshot(disclaimer, "disclaimer");
    child<QPushButton>(disclaimer, "pb_accept").click();
    EXPECT_EQ(disclaimer.result(), QDialog::Accepted);
    child<QPushButton>(disclaimer, "pb_decline").click();
    EXPECT_EQ(disclaimer.result(), QDialog::Rejected);

    // Lives on the heap and is watched by a QPointer because the splash deletes itself when it
    // closes.
    const QPointer splash = new Splash;
    splash->show();
    test_support::screenshot(*splash, "splash");
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(splash, &move);
    EXPECT_TRUE(splash->isVisible());
    // One hour in milliseconds, far longer than the test waits, so it must be the mouse move that
    // closes the splash and not the timer. The same event had no effect before this call.
    splash->close_after(3'600'000);
    QApplication::sendEvent(splash, &move);
    EXPECT_TRUE(test_support::wait_until([&] { return !splash; }));
}

TEST(DescribeConfig, ShowsItsTextUntilClosed)
{
    DialogDescribeConfig dialog;
    dialog.set_text("<h1>Configuration</h1>");
    dialog.show();
    test_support::screenshot(dialog, "describe");
    EXPECT_EQ(child<QTextBrowser>(dialog).toPlainText(), "Configuration");
    child<QPushButton>(dialog, "pb_close").click();
    EXPECT_FALSE(dialog.isVisible());
}
