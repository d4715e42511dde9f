#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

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
    virtual std::optional<QString> SaveFileName(const TFileDialogRequest& request) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // True when the user confirmed the printer set-up.
    virtual bool PrinterSetup(QPrinter& printer) = 0;
    virtual void Beep() = 0;
};
