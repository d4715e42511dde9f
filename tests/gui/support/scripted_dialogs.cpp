// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_dialogs.h"

#include <QDialog>

namespace {

// Plays the user in GUI tests: calls are logged, and those that need an answer take it from the
// front of a list the test has filled. A call first appends to Seen, then stores its details, then
// gets its answer from Next. Next runs the callback before it looks at the script, so the callback
// can still add the answer; with an empty script it logs the call as unscripted and returns the
// fallback. OpenFileName and SaveFileName share FileNames, and both font dialogs share Fonts, so
// those answers must be queued in the order the dialogs open.
template <typename T>
T Next(QList<T>& script, QStringList& unscripted, const QString& what, T none,
    const std::function<void(const QString&)>& whileOpen)
{
    if (whileOpen)
        whileOpen(what);
    if (script.isEmpty()) {
        unscripted << what;
        return none;
    }
    return script.takeFirst();
}

} // namespace

void TScriptedDialogs::ShowMessage(const QString& text)
{
    Seen << QStringLiteral("message: ") + text;
    // A message needs no answer, so it bypasses Next and never counts as unscripted.
    if (WhileOpen)
        WhileOpen(Seen.constLast());
}

void TScriptedDialogs::ShowError(const QString& text)
{
    Seen << QStringLiteral("error: ") + text;
    if (WhileOpen)
        WhileOpen(Seen.constLast());
}

TDialogAnswer TScriptedDialogs::Confirm(
    const QString& text, TDialogButtons buttons, TDialogIcon icon)
{
    Seen << QStringLiteral("confirm: ") + text;
    // Stored before Next runs, so WhileOpen can already look at the buttons and icon.
    Confirmations.append({ buttons, icon });
    return Next(Answers, Unscripted, Seen.constLast(), TDialogAnswer::Cancel, WhileOpen);
}

std::optional<QString> TScriptedDialogs::OpenFileName(const TFileDialogRequest& request)
{
    Seen << QStringLiteral("open: ") + request.Title;
    FileRequests << request;
    // Next deduces its type from both the list and the fallback, so the fallback is spelled out as
    // an empty optional; a bare std::nullopt would not compile. A test can also queue an empty
    // optional to script a cancel, which is not logged as unscripted.
    return Next(FileNames, Unscripted, Seen.constLast(), std::optional<QString>(), WhileOpen);
}

std::optional<QStringList> TScriptedDialogs::OpenFileNames(const TFileDialogRequest& request)
{
    // Seen gets the same "open: " prefix as for a single file; only the answer list differs.
    Seen << QStringLiteral("open: ") + request.Title;
    FileRequests << request;
    return Next(FileLists, Unscripted, Seen.constLast(), std::optional<QStringList>(), WhileOpen);
}

std::optional<QString> TScriptedDialogs::SaveFileName(const TFileDialogRequest& request)
{
    Seen << QStringLiteral("save: ") + request.Title;
    FileRequests << request;
    return Next(FileNames, Unscripted, Seen.constLast(), std::optional<QString>(), WhileOpen);
}

std::optional<QFont> TScriptedDialogs::ChooseFont(const QFont& initial)
{
    Seen << QStringLiteral("font");
    OfferedFonts << initial;
    return Next(Fonts, Unscripted, Seen.constLast(), std::optional<QFont>(), WhileOpen);
}

std::optional<QFont> TScriptedDialogs::ChoosePrinterFont(const QFont& initial)
{
    Seen << QStringLiteral("printer font");
    OfferedFonts << initial;
    return Next(Fonts, Unscripted, Seen.constLast(), std::optional<QFont>(), WhileOpen);
}

std::optional<QColor> TScriptedDialogs::ChooseColor(const QColor& initial)
{
    Seen << QStringLiteral("color");
    OfferedColors << initial;
    return Next(Colors, Unscripted, Seen.constLast(), std::optional<QColor>(), WhileOpen);
}

bool TScriptedDialogs::PrinterSetup(QPrinter& printer)
{
    Seen << QStringLiteral("printer");
    // WhileOpen has already run when Next returns, so PrinterChoice has the last word on the
    // printer.
    const bool confirmed = Next(PrinterAnswers, Unscripted, Seen.constLast(), false, WhileOpen);
    // As the real dialog, a cancelled one changes nothing.
    if (confirmed && PrinterChoice)
        PrinterChoice(printer);
    return confirmed;
}

std::optional<TVersionChoice> TScriptedDialogs::ChooseVersion(
    const QString& title, const QList<TVersionRow>& rows)
{
    Seen << QStringLiteral("versions: ") + title;
    // Appended as one element, so an empty list of versions still leaves its entry.
    VersionRows << rows;
    return Next(
        VersionChoices, Unscripted, Seen.constLast(), std::optional<TVersionChoice>(), WhileOpen);
}

void TScriptedDialogs::ShowModal(QDialog& dialog)
{
    Seen << QStringLiteral("modal: ") + dialog.objectName();
    // OnModal takes the place of WhileOpen here and gets the dialog itself. Without it the call
    // returns at once.
    if (OnModal)
        OnModal(dialog);
}

void TScriptedDialogs::Beep()
{
    // Logged with the dialogs so that a test can check when the beep came relative to them.
    Seen << QStringLiteral("beep");
}
