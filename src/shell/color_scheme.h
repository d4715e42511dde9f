// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QObject>
#include <QPalette>

class QDBusVariant;

// The desktop's light or dark preference, as the freedesktop portal names it.
enum class TColorSchemePreference { None, Dark, Light };

// Follows the desktop's colour scheme: the application palette is the platform's where that
// matches the preference, and a light or dark one of the program's own otherwise. Widgets whose
// colours were not set explicitly follow it; colours the user chose stay as chosen.
class TColorScheme : public QObject
{
    Q_OBJECT
public:
    explicit TColorScheme(QObject* parent = nullptr);

    // Reads the preference from the desktop portal over the session bus and follows its changes.
    // Without a bus or a portal there is no preference and the platform's palette stays.
    void FollowDesktop();
    TColorSchemePreference Preference() const { return Current; }
    void SetPreference(TColorSchemePreference preference);

private slots:
    void PortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    TColorSchemePreference Current = TColorSchemePreference::None;
    // The application palette is the program's light or dark one, not the platform's.
    bool OwnPalette = false;
};

bool IsDarkPalette(const QPalette& palette);

// The contrast ratio of two colours as the web's accessibility guidelines define it, 1 to 21.
double ContrastRatio(const QColor& first, const QColor& second);

// A symbolic icon (dark strokes on nothing) drawn in the palette's button text colour while the
// application palette is dark, so that it stays visible there; as it is otherwise.
QIcon SymbolicIcon(const QIcon& icon);
