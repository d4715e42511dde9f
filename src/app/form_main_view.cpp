#include "app/form_main.h"

#include <QCoreApplication>
#include <QLabel>

void TFormMain::ShowStatus(const QString& message, const QString& detail)
{
    const QString text = message + QStringLiteral("  ") + detail;
    StatusPanel->setText(text);
    emit StatusTextChanged(text);
    // Painted at once, also in the middle of a long operation.
    QCoreApplication::processEvents();
}

void TFormMain::ShowModifiedState()
{
    if (TreeModified && !ReadOnlyMode)
        ShowStatus(QStringLiteral("Changes are not saved"), QStringLiteral(" "));
    else
        ShowStatus(QStringLiteral(" "), QStringLiteral(" "));
}

QString TFormMain::StatusText() const
{
    return StatusPanel->text();
}
