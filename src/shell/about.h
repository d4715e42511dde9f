// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;

// The About box: no title bar, maroon, the product name, icon, version and credits on an olive
// panel, and OK, which has the focus.
class TFAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFAbout(QWidget* owner);

    QPushButton* OKButton = nullptr;
    // The version line as shown.
    static QString VersionLine();

    void OKButtonClick();
};
