// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

// The tray icon. It is created hidden with the main window and shown only when the stored
// choice asks for it at start-up.
class TVornellTray : public QObject
{
    Q_OBJECT
public:
    explicit TVornellTray(QObject* owner = nullptr);
    ~TVornellTray() override;

    const QString Tip = QStringLiteral("Vornell");

    void SetIcon(const QIcon& icon);
    // The menu the right button opens at the pointer.
    void SetContextMenu(QMenu* menu);
    void ShowIcon();
    void HideIcon();
    // Where the desktop has no tray the icon is never shown, so that minimizing cannot hide the
    // window out of reach.
    bool Shown() const { return IsShown; }

signals:
    // The icon was clicked or its menu asked for.
    void Activated(QSystemTrayIcon::ActivationReason reason);

private:
    QIcon Icon;
    QPointer<QMenu> ContextMenu;
    bool IsShown = false;
    std::unique_ptr<QSystemTrayIcon> TrayIcon;
};

// The stored "Show icon in System Tray" choice, read with an accessor of its own; false when it
// is missing or unreadable.
bool ReadTrayOption();

// Asks that the program get no task bar button for this run; the window honours it while the
// tray icon is shown.
void HideTaskbarButton();
bool TaskbarButtonHidden();
// Asks the window manager to leave window off the task bar (X11: _NET_WM_STATE_SKIP_TASKBAR),
// whether it is mapped or about to be; nothing where the platform offers no way, as under
// Wayland. A window manager forgets the request when the window is hidden: it is made again at
// every showing.
void KeepOffTaskbar(QWidget& window);
