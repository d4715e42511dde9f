#include "shell/vornell_tray.h"

#include "settings/qx_registry.h"
#include "shell/window_system.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <QGuiApplication>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <exception>

#ifdef VORNELL_HAVE_XCB
#include <xcb/xcb.h>
#endif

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
        connect(TrayIcon.get(), &QSystemTrayIcon::activated, this, &TVornellTray::Activated);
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

void KeepOffTaskbar(QWidget& window)
{
    // A Wayland compositor keeps its task bar to itself; no X11 request goes out there, also
    // where XWayland would take one.
    if (WaylandSession())
        return;
#ifdef VORNELL_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.windowHandle())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    };
    // The window manager's own request: add a state to a mapped window.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = atom("_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = atom("_NET_WM_STATE_SKIP_TASKBAR");
    event.data.data32[3] = 1; // from a normal application
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
#else
    (void)window;
#endif
}
