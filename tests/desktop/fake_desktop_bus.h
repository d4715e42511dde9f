// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>

#include <functional>

// The freedesktop portal's Settings interface, with nothing but the colour scheme.
class TFakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    unsigned ColorScheme = 0;
    void SetColorScheme(unsigned value);

public slots:
    // As the portals before version 2 answer: the value wrapped in two variants.
    QDBusVariant Read(const QString& group, const QString& key);

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// A StatusNotifierWatcher that reports the item that registers and what it offers, each as a
// line: "item SERVICE", "tooltip TITLE", "menu LABEL|LABEL|..." ("-" for a separator).
class TFakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
public:
    TFakeWatcher(QDBusConnection connection, std::function<void(const QString&)> report)
        : Connection(std::move(connection))
        , Report(std::move(report))
    {
    }
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList Items() const { return Item.isEmpty() ? QStringList() : QStringList { Item }; }
    // Clicks the item, as a host does for the left button.
    void ActivateItem();

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    void AskItem();
    QDBusConnection Connection;
    std::function<void(const QString&)> Report;
    QString Item;
};
