// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/platform/command_scope.h"
#include "app/window/form_main.h"

#include <QString>

// A long command's wait cursor and status text. When the command ends, also by failing, the text
// is cleared first, then the cursor restored.
class TFormMain::TBusyScope
{
public:
    TBusyScope(TFormMain& form, const QString& status)
        : ClearStatus(TStatusClear { &form })
    {
        form.ShowStatus(status, QString());
    }

private:
    struct TStatusClear
    {
        TFormMain* Form;
        void operator()() const { Form->ShowStatus(QString(), QString()); }
    };
    TWaitCursor Wait;
    TFinally<TStatusClear> ClearStatus;
};
