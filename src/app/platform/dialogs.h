// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QPrinter;

enum class TDialogButtons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };
enum class TDialogIcon { None, Information, Warning, Error, Question };
enum class TDialogAnswer { Ok, Cancel, Yes, No };

// What a file dialog is shown with. Filter has the form "qx-tree files|*.qxt" (description,
// bar, patterns separated by ';', repeated for further entries).
struct TFileDialogRequest
{
    QString Title;
    QString Filter;
    QString Directory;
    QString ProposedName;
    QString DefaultExtension;
    bool ConfirmOverwrite = false;
};

// One earlier version of a notebook as its list shows it.
struct TVersionRow
{
    QString Time;
    QString Size;
    QString Nodes;
};

// What the user does with the version chosen from the list.
enum class TVersionAction { Open, Restore };
struct TVersionChoice
{
    qsizetype Row = 0;
    TVersionAction Action = TVersionAction::Open;
};

// Every box, file dialog and beep the main window shows goes through this interface, so that
// tests can script the answers and see exactly what the user would have seen. Texts keep "\r"
// for line breaks; an implementation turns them into breaks only when showing.
class IDialogs
{
public:
    virtual ~IDialogs() = default;
    // A plain message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The error box of a command that failed.
    virtual void ShowError(const QString& text) = 0;
    // Closing the box answers Cancel, or No when there is no Cancel button.
    virtual TDialogAnswer Confirm(const QString& text, TDialogButtons buttons, TDialogIcon icon)
        = 0;
    // The chosen file's full path; none when cancelled.
    virtual std::optional<QString> OpenFileName(const TFileDialogRequest& request) = 0;
    // One or more existing files, in the order the dialog lists them; none when cancelled.
    virtual std::optional<QStringList> OpenFileNames(const TFileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFileName(const TFileDialogRequest& request) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    // The font dialog listing the fonts a printer can print.
    virtual std::optional<QFont> ChoosePrinterFont(const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // The system's print dialog as the printer set-up: printer (or a PDF file), paper and
    // orientation. True when the user confirmed it.
    virtual bool PrinterSetup(QPrinter& printer) = 0;
    // The list of a notebook's earlier versions (rows newest first), with Open, Restore and Close;
    // none when closed.
    virtual std::optional<TVersionChoice> ChooseVersion(
        const QString& title, const QList<TVersionRow>& rows)
        = 0;
    virtual void Beep() = 0;
    // Shows one of the program's own dialogs modally until it closes.
    virtual void ShowModal(QDialog& dialog) = 0;
};
