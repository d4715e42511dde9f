// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QProxyStyle>
#include <QSize>
#include <QString>

#include <functional>

// An icon made by MAKE when it is first drawn or measured, not when it is handed out: a window's
// toolbars and its own icon then cost nothing before the window is first painted.
QIcon DeferredIcon(std::function<QIcon()> make);

// One image of an icon and the size it is drawn for.
struct TIconFile
{
    QString Path;
    QSize Size;
};

// The images read from their files on first use.
QIcon DeferredFileIcon(QList<TIconFile> files);

// The style of the given name, handing out the icon of a toolbar's or menu bar's extension
// button deferred: a menu bar asks for it as it is made, and reading it loads every image
// plugin before the window is first shown.
class TDeferredIconStyle : public QProxyStyle
{
public:
    explicit TDeferredIconStyle(const QString& baseStyleName);

    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
};
