// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/vornell_tray.h"

#include "settings/qx_registry.h"
#include "shell/window_system.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <algorithm>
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
    // QSystemTrayIcon does not take ownership of the menu; the QPointer kept here turns null when
    // the menu is deleted.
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
        // The result is not needed: a missing value leaves value false.
        ReadSettingBool(
            registry, SettingsKey::MenuItems, QStringLiteral("minimizetotray_checked"), value);
        return value;
    } catch (const std::exception&) {
        // A damaged value must not stop the program from starting.
        return false;
    }
}

namespace {
// Nothing sets this back to false, so the wish lasts until the process ends.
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
    // The native window as it is now: changing the stay-on-top flag re-creates it as it is
    // shown, which the widget's own id does not follow.
    const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    // The window manager takes the state of a window that is not mapped from the window's own
    // property when it maps it (and ignores requests for it until then); Qt adds its own states
    // to what the property holds.
    if (!viewable) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
        bool present = false;
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            present = std::find(atoms, atoms + count, skipTaskbar) != atoms + count;
        }
        std::free(reply);
        if (!present)
            xcb_change_property(
                connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    }
    // The window manager's own request: add a state to a mapped window. Also sent for one that
    // is not mapped, in case the window manager has read its property already.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = state;
    event.data.data32[0] = 1; // add
    event.data.data32[1] = skipTaskbar;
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
