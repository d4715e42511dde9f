// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/deferred_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <optional>
#include <utility>

namespace {

// Holds a function instead of an icon. The overrides that draw, measure or test go through Icon(),
// so whichever comes first makes the icon and the later ones reuse it.
class TDeferredIconEngine : public QIconEngine
{
public:
    explicit TDeferredIconEngine(std::function<QIcon()> make)
        : Make(std::move(make))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(
        const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The scale is handed on so that the made icon can pick an image for a dense screen;
        // pixmap() above asks at scale 1.
        return Icon().pixmap(size, scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }

    // Even this question makes the icon, so testing a deferred icon for null early gives up the
    // delay.
    bool isNull() override { return Icon().isNull(); }

    // The copy takes over what has been made so far. A copy taken before the first use calls the
    // function for itself later.
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    const QIcon& Icon()
    {
        // The optional tells "not made yet" from "made, but null", so a function that returns a
        // null icon is not called again at each paint.
        if (!Made)
            Made = Make();
        return *Made;
    }

    std::function<QIcon()> Make;
    std::optional<QIcon> Made;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make)
{
    return QIcon(new TDeferredIconEngine(std::move(make)));
}

QIcon DeferredFileIcon(QList<TIconFile> files)
{
    // The list moves into the function, because the caller's own may be gone by the first paint.
    return DeferredIcon([files = std::move(files)] {
        QIcon icon;
        for (const TIconFile& file : files)
            icon.addFile(file.Path, file.Size);
        return icon;
    });
}

TDeferredIconStyle::TDeferredIconStyle(const QString& baseStyleName)
    : QProxyStyle(baseStyleName)
{
}

QIcon TDeferredIconStyle::standardIcon(
    StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // Neither the option nor the widget may still exist when the icon is first drawn; the
    // direction the icon points in is the application's then.
    return DeferredIcon([style = QPointer<QStyle>(baseStyle()), icon] {
        // The base style is asked directly: going through this style would come back to the
        // override and yield another deferred icon. If the base style has been destroyed by then,
        // the pointer is null and the application's style answers.
        return (style ? style.data() : QApplication::style())->standardIcon(icon);
    });
}
