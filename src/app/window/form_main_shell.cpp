// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon, the window's state and stay-on-top style, the memory report, About and the
// article editor's input mode.
#include "app/window/form_main.h"

#include "app/platform/command_scope.h"
#include "app/treeview/qt_view_state.h"
#include "shell/about.h"
#include "shell/program_statistics.h"
#include "shell/vornell_tray.h"
#include "shell/window_system.h"
#include "tree/tree.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include <array>

namespace {

// The input-method hints of the nine "IME Mode" items, in their order. Linux input methods know
// no width or script modes: the alphanumeric ones ask for Latin input, the others leave the
// choice to the input method, as "&Automatic" does.
constexpr std::array<std::pair<const char*, Qt::InputMethodHints>, 9> kImeModes = { {
    { "MenuIMEModeAutomatic", Qt::ImhNone },
    { "MenuIMEModeSingleAlpha", Qt::ImhPreferLatin },
    { "MenuIMEModeDoubleAlpha", Qt::ImhPreferLatin },
    { "MenuIMEModeHiragana", Qt::ImhNone },
    { "MenuIMEModeSingleKatakana", Qt::ImhNone },
    { "MenuIMEModeDoubleKatakana", Qt::ImhNone },
    { "MenuIMEModeDoubleChinese", Qt::ImhNone },
    { "MenuIMEModeSingleHanguel", Qt::ImhNone },
    { "MenuIMEModeDoubleHanguel", Qt::ImhNone },
} };

} // namespace

void TFormMain::TrayNotify(QSystemTrayIcon::ActivationReason reason)
{
    // The right button opens PopupMenuTray at the pointer: the tray shows its context menu.
    // Every release of the left button restores, the second of a quick pair (a double click) too.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        RestoreFromTray();
        show();
        raise();
    }
}

void TFormMain::NoticeTrayGone()
{
    // Asked only while the window is hidden in the tray, where it matters: the tray's presence is
    // a question to the desktop, which the refresh tick need not put eight times a second.
    if (!Tray || !Tray->Shown() || !isHidden() || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    Tray->HideIcon();
    TrayNotify(QSystemTrayIcon::Trigger);
}

void TFormMain::RestoreFromTray()
{
    // A maximized window minimized into the tray is minimized and maximized at once; it comes
    // back maximized.
    if (isMaximized())
        showMaximized();
    else if (isMinimized())
        showNormal();
    activateWindow();
    LetPendingEventsRun();
}

void TFormMain::RestoreWindow()
{
    showNormal();
    LetPendingEventsRun();
    QThread::msleep(5);
    for (int attempt = 0; attempt < 10 && !isActiveWindow(); ++attempt) {
        raise();
        activateWindow();
        LetPendingEventsRun();
        QThread::msleep(100);
        // Under a platform that cannot activate windows the attempts are of no use; a Wayland
        // compositor grants activation only with a token from the user's own input.
        if (QGuiApplication::platformName() == QLatin1String("offscreen") || WaylandSession())
            break;
    }
    setFocus();
    LetPendingEventsRun();
}

void TFormMain::MaximizeWindow()
{
    showMaximized();
    activateWindow();
    setFocus();
}

void TFormMain::KeepOffTaskbarInTray()
{
    // Without the icon the task bar button is the only way back to a minimized window.
    if (TaskbarButtonHidden() && Tray && Tray->Shown())
        KeepOffTaskbar(*this);
}

void TFormMain::Restore1Click()
{
    RestoreWindow();
}

void TFormMain::Minimize1Click()
{
    // Hidden, not minimized: the tray icon brings it back as it was.
    hide();
}

void TFormMain::Maximize1Click()
{
    MaximizeWindow();
}

void TFormMain::PopupTraySaveClick()
{
    MenuSaveClick();
}

void TFormMain::PopupTrayBackupClick()
{
    MenuBackupToClick();
}

void TFormMain::Close1Click()
{
    // From the event loop, once the tray menu that ran this is done.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TFormMain::MenuMinimizetoTrayClick()
{
    QAction& item = Item("MenuMinimizetoTray");
    item.setChecked(!item.isChecked());
    Dialogs.ShowMessage(item.isChecked()
            ? QStringLiteral("The next time you start Vornell, its icon\rwill appear in the "
                             "system tray.")
            : QStringLiteral("The next time you start Vornell, its icon\rwill appear normally in "
                             "the Windows task bar"));
}

void TFormMain::MenuKeepOnTopClick()
{
    ViewState().Select(Nodes.GetFirstNode());
    LetPendingEventsRun();
    QAction& item = Item("MenuKeepOnTop");
    item.setChecked(!item.isChecked());
    // Changing the flag hides a shown window; it comes back where it was.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, item.isChecked());
    if (visible) {
        show();
        // Showing has made a new native window, after the show event.
        KeepOffTaskbarInTray();
    }
}

void TFormMain::Programstatistics1Click()
{
    Dialogs.ShowMessage(QString::fromStdString(Statistics->BuildReport()));
}

void TFormMain::MenuAboutClick()
{
    TFAbout about(this);
    Dialogs.ShowModal(about);
}

void TFormMain::MenuIMEModeClick(QAction* sender)
{
    if (!sender)
        return;
    sender->setChecked(true);
    ApplyImeMode();
}

void TFormMain::ApplyImeMode()
{
    // The editor's input method takes the hints when the editor next has the focus.
    for (const auto& [name, hints] : kImeModes) {
        if (const QAction* item = Action(name); item && item->isChecked()) {
            Article->setInputMethodHints(hints);
            return;
        }
    }
}
