// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/platform/dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

// The real boxes and dialogs, owned by the given window once it exists.
class TQtDialogs : public IDialogs
{
public:
    void SetParentWindow(QWidget* window) { Parent = window; }

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    TDialogAnswer Confirm(const QString& text, TDialogButtons buttons, TDialogIcon icon) override;
    std::optional<QString> OpenFileName(const TFileDialogRequest& request) override;
    std::optional<QStringList> OpenFileNames(const TFileDialogRequest& request) override;
    std::optional<QString> SaveFileName(const TFileDialogRequest& request) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QFont> ChoosePrinterFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    bool PrinterSetup(QPrinter& printer) override;
    std::optional<TVersionChoice> ChooseVersion(
        const QString& title, const QList<TVersionRow>& rows) override;
    void Beep() override;
    void ShowModal(QDialog& dialog) override;

    // "qx-tree files|*.qxt" -> "qx-tree files (*.qxt)"; entries joined with ";;"; "*.*" is "*".
    static QString QtFilter(const QString& filter);
    // "\r" as a line break.
    static QString Shown(const QString& text);
    // A file dialog set up for request: to open one file, several, or to save.
    enum class TFileChoice { OpenOne, OpenSeveral, Save };
    static void SetUpFileDialog(
        QFileDialog& dialog, const TFileDialogRequest& request, TFileChoice choice);

private:
    QPointer<QWidget> Parent;
};
