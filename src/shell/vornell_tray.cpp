#include "shell/vornell_tray.h"

#include "settings/qx_registry.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>

TVornellTray::TVornellTray(QObject* owner)
    : QObject(owner)
{
}

TVornellTray::~TVornellTray() = default;

void TVornellTray::SetIcon(const QIcon& icon)
{
    Icon = icon;
    if (TrayIcon)
        TrayIcon->setIcon(Icon);
}

void TVornellTray::SetNotifyHandler(TNotifyHandler handler)
{
    NotifyHandler = std::move(handler);
}

void TVornellTray::SetContextMenu(QMenu* menu)
{
    ContextMenu = menu;
    if (TrayIcon)
        TrayIcon->setContextMenu(menu);
}

void TVornellTray::ShowIcon()
{
    // This runs inside commands (start-up, close): the user's input waits for them to end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!TrayIcon) {
        TrayIcon = std::make_unique<QSystemTrayIcon>(Icon);
        TrayIcon->setToolTip(Tip);
        TrayIcon->setContextMenu(ContextMenu);
        connect(TrayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (NotifyHandler)
                    NotifyHandler(reason);
            });
    }
    TrayIcon->show();
    IsShown = true;
}

void TVornellTray::HideIcon()
{
    if (!IsShown)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (TrayIcon)
        TrayIcon->hide();
    IsShown = false;
}

bool ReadTrayOption()
{
    try {
        TRegistry registry;
        bool value = false;
        ReadSettingBool(
            registry, SettingsKey::MenuItems, QStringLiteral("minimizetotray_checked"), value);
        return value;
    } catch (const std::exception&) {
        // A damaged value must not stop the program from starting.
        return false;
    }
}

namespace {
bool taskbarButtonHidden = false;
}

void HideTaskbarButton()
{
    taskbarButtonHidden = true;
}

bool TaskbarButtonHidden()
{
    return taskbarButtonHidden;
}
