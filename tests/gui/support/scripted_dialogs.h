// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/platform/dialogs.h"

#include <QList>
#include <QPrinter>
#include <QStringList>

#include <functional>

// The dialogs interface for tests: it answers from scripts, in order, and records what the user
// would have seen. A box or dialog with no scripted answer is recorded in Unscripted and answered
// with Cancel (or nothing chosen).
class TScriptedDialogs : public IDialogs
{
public:
    QList<TDialogAnswer> Answers;
    QList<std::optional<QString>> FileNames;
    // Answers of the dialogs that choose several files.
    QList<std::optional<QStringList>> FileLists;
    QList<std::optional<QFont>> Fonts;
    QList<std::optional<QColor>> Colors;
    QList<bool> PrinterAnswers;
    QList<std::optional<TVersionChoice>> VersionChoices;
    // What the user chooses in each confirmed printer set-up.
    std::function<void(QPrinter&)> PrinterChoice;

    // In order: "beep", "message: TEXT", "error: TEXT", "confirm: TEXT", "open: TITLE",
    // "save: TITLE", "font", "printer font", "color", "printer", "versions: TITLE". Texts keep
    // their "\r".
    QStringList Seen;
    QList<TFileDialogRequest> FileRequests;
    // The rows of each list of earlier versions, in order.
    QList<QList<TVersionRow>> VersionRows;
    // The buttons and icon of each confirmation, in order.
    QList<std::pair<TDialogButtons, TDialogIcon>> Confirmations;
    QStringList Unscripted;
    // Runs while each box or dialog is open, once it is recorded in Seen: what a test does there
    // happens while the user looks at it.
    std::function<void(const QString& seen)> WhileOpen;
    // What each font and colour dialog started with, in order.
    QList<QFont> OfferedFonts;
    QList<QColor> OfferedColors;

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    TDialogAnswer Confirm(const QString& text, TDialogButtons buttons, TDialogIcon icon) override;
    std::optional<QString> OpenFileName(const TFileDialogRequest& request) override;
    std::optional<QStringList> OpenFileNames(const TFileDialogRequest& request) override;
    std::optional<QString> SaveFileName(const TFileDialogRequest& request) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    // Answers from Fonts too, and records what it started with in OfferedFonts.
    std::optional<QFont> ChoosePrinterFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    bool PrinterSetup(QPrinter& printer) override;
    std::optional<TVersionChoice> ChooseVersion(
        const QString& title, const QList<TVersionRow>& rows) override;
    void Beep() override;
    // Records "modal: " + the dialog's object name and lets OnModal look at it; it is not shown.
    void ShowModal(QDialog& dialog) override;
    std::function<void(QDialog&)> OnModal;
};
