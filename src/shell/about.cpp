// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/about.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#ifndef VORNELL_VERSION
// Used only when the build defines no version. It has to be a string literal, because
// VersionLine() passes it to QStringLiteral.
#define VORNELL_VERSION "0.1"
#endif

namespace {

const QColor kMaroon(128, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kNavy(0, 0, 128);

// The style hint lets Qt choose another sans serif face where Arial is not installed.
QFont ArialFont(int points, bool bold, bool italic = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Makes a label owned by its parent. Plain text format keeps Qt from guessing that a text is
// markup, and the colour goes into WindowText, the role a label draws its text with.
QLabel* Label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

TFAbout::TFAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FAbout"));
    setModal(true);
    setFixedSize(313, 343);
    // A child widget does not fill its own background by default, and the panel below needs the
    // same call for its olive to show; here it goes with the Window colour set next.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kMaroon);
    setPalette(palette);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette panelPalette = panel->palette();
    panelPalette.setColor(QPalette::Window, kOlive);
    // Base and Text are not for the panel itself: the credits box takes this same palette further
    // down, and a text edit draws its background with Base and its letters with Text.
    panelPalette.setColor(QPalette::Base, kOlive);
    panelPalette.setColor(QPalette::Text, Qt::white);
    panel->setPalette(panelPalette);

    auto* title = new QHBoxLayout;
    title->addWidget(Label(QStringLiteral("Vornell"), ArialFont(24, true), kNavy, panel));
    title->addStretch();
    auto* icon = new QLabel(panel);
    icon->setPixmap(QGuiApplication::windowIcon().pixmap(33, 33));
    icon->setFixedSize(33, 33);
    // The icon may come back smaller than asked for, as Qt does not enlarge its images; scaling
    // the contents fills the 33 by 33 label all the same.
    icon->setScaledContents(true);
    title->addWidget(icon, 0, Qt::AlignTop);

    auto* credits = new QPlainTextEdit(panel);
    // Read-only still lets the user select and copy the text, such as the addresses.
    credits->setReadOnly(true);
    credits->setFrameShape(QFrame::NoFrame);
    credits->setFont(ArialFont(9, true));
    credits->setPalette(panelPalette);
    // The addresses are the ones the package metadata gives.
    credits->setPlainText(QStringLiteral("Vornell was created by the Vornell developers\n"
                                         "as a notebook that keeps free text in a tree.\n"
                                         "\n"
                                         "The Vornell project, 2026\n"
                                         "Web: " VORNELL_HOMEPAGE "\n"
                                         "E-mail: " VORNELL_CONTACT_EMAIL));

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(title);
    panelLayout->addWidget(Label(VersionLine(), ArialFont(10, true, true), kNavy, panel));
    panelLayout->addWidget(
        Label(QStringLiteral("for Windows  95, 98 and NT"), ArialFont(10, true), Qt::white, panel));
    // The stretch of 1 gives the credits the height that the title and the two lines above leave
    // over; the box scrolls if its text needs more.
    panelLayout->addWidget(credits, 1);

    OKButton = new QPushButton(
        style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    QFont bold = OKButton->font();
    bold.setBold(true);
    OKButton->setFont(bold);
    // As the default button, OK also answers Enter when the focus is in the credits box or
    // elsewhere in the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TFAbout::OKButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    OKButton->setFocus();

    // Centres on the whole primary screen, not on the owner or the area that panels leave free. On
    // a 1920 by 1080 screen at the origin the centres are (959, 539) and (156, 171), so the dialog
    // goes to (803, 368). Without a screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// Static, so the text can be had without making the dialog.
QString TFAbout::VersionLine()
{
    return QStringLiteral("Version ") + QStringLiteral(VORNELL_VERSION);
}

// accept() hides the dialog and ends exec() with QDialog::Accepted; nothing in this class deletes
// the dialog afterwards.
void TFAbout::OKButtonClick()
{
    accept();
}
