// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_desktop_bus.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace {

// Answers colour scheme reads and plays the tray's watcher on the session bus. A registration
// stores the item's bus name in Item and reports it; back in the event loop, AskItem fetches the
// item's properties, then its menu layout, each reply starting the next step and becoming one line
// for Report. The two helpers unpack the nested D-Bus structures, which can only be read front to
// back.
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

// ToolTip: (icon name, icon pixmaps a(iiay), title, text).
QString ToolTipTitle(const QVariant& value)
{
    // The const matters: it selects the reading overloads of beginStructure and beginArray, where
    // the non-const ones write.
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    // The pixmaps are read only to be dropped, since the title lies behind them in the stream.
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> text;
    argument.endStructure();
    return title;
}

// A dbusmenu layout item: (id, properties, children as variants).
QStringList ChildLabels(const QDBusArgument& item)
{
    QStringList labels;
    int id = 0;
    QVariantMap properties;
    item.beginStructure();
    item >> id >> properties;
    item.beginArray();
    while (!item.atEnd()) {
        QDBusVariant child;
        item >> child;
        const QDBusArgument childItem = child.variant().value<QDBusArgument>();
        int childId = 0;
        QVariantMap childProperties;
        childItem.beginStructure();
        childItem >> childId >> childProperties;
        childItem.beginArray();
        // Deeper levels are skipped, so a submenu shows up by its own label alone.
        while (!childItem.atEnd()) {
            QDBusVariant grandChild;
            childItem >> grandChild;
        }
        childItem.endArray();
        childItem.endStructure();
        // A child without a label adds an empty string and so keeps its place: Open, a separator
        // and Quit join to "Open|-|Quit".
        labels << (childProperties.value(QStringLiteral("type")).toString()
                    == QLatin1String("separator")
                ? QStringLiteral("-")
                : childProperties.value(QStringLiteral("label")).toString());
    }
    item.endArray();
    item.endStructure();
    return labels;
}

} // namespace

QDBusVariant TFakePortalSettings::Read(const QString& group, const QString& key)
{
    // An unknown group or key gets 0, not a D-Bus error.
    const unsigned value = group == QLatin1String("org.freedesktop.appearance")
            && key == QLatin1String("color-scheme")
        ? ColorScheme
        : 0;
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
}

void TFakePortalSettings::SetColorScheme(unsigned value)
{
    // Stored before the signal goes out, so a client that answers the signal with Read gets the
    // new value.
    ColorScheme = value;
    emit SettingChanged(QStringLiteral("org.freedesktop.appearance"),
        QStringLiteral("color-scheme"), QDBusVariant(value));
}

void TFakeWatcher::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
{
    // An item may name its object path only; its bus name is then the sender's.
    Item = service.startsWith(QLatin1Char('/')) ? message.service() : service;
    // With service "/Tray" from sender ":1.42", Item is ":1.42", while the signal below still
    // passes on "/Tray". A later registration replaces Item.
    Report(QStringLiteral("item ") + Item);
    emit StatusNotifierItemRegistered(service);
    // After the answer: the item's program may be waiting for it.
    QTimer::singleShot(0, this, [this] { AskItem(); });
}

void TFakeWatcher::RegisterStatusNotifierHost(const QString&) { }

void TFakeWatcher::AskItem()
{
    // A copy, so that the menu is asked of the same item even if another registers before the
    // properties arrive.
    const QString service = Item;
    QDBusMessage getAll = QDBusMessage::createMethodCall(service, kItemPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    getAll << kItemInterface;
    auto* properties = new QDBusPendingCallWatcher(Connection.asyncCall(getAll), this);
    connect(properties, &QDBusPendingCallWatcher::finished, this,
        [this, service](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *call;
            // An error ends the chain: neither a tooltip nor a menu line follows.
            if (reply.isError())
                return;
            const QVariantMap values = reply.value();
            Report(
                QStringLiteral("tooltip ") + ToolTipTitle(values.value(QStringLiteral("ToolTip"))));
            const QString menuPath
                = values.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
            if (menuPath.isEmpty())
                return;
            QDBusMessage layout = QDBusMessage::createMethodCall(service, menuPath,
                QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
            // Parent 0 is the menu's root, depth -1 asks for all levels, and an empty list of
            // names asks for all properties.
            layout << 0 << -1 << QStringList();
            auto* menu = new QDBusPendingCallWatcher(Connection.asyncCall(layout), this);
            connect(menu, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* answer) {
                    answer->deleteLater();
                    const QDBusMessage message = answer->reply();
                    // The reply holds the layout's revision first and the layout second, hence
                    // index 1.
                    if (message.type() == QDBusMessage::ReplyMessage
                        && message.arguments().size() >= 2)
                        Report(QStringLiteral("menu ")
                            + ChildLabels(message.arguments().at(1).value<QDBusArgument>())
                                  .join(QLatin1Char('|')));
                });
        });
}

void TFakeWatcher::ActivateItem()
{
    QDBusMessage activate = QDBusMessage::createMethodCall(
        Item, kItemPath, kItemInterface, QStringLiteral("Activate"));
    activate << 0 << 0;
    // Sent without waiting for an answer, so the event loop stays free while the item reacts.
    Connection.call(activate, QDBus::NoBlock);
}
