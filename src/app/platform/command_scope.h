// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWidget>

#include <utility>

// Lets pending events run in the middle of a command, so that its progress is painted and timers
// keep running. User input waits until the command is done: a key or a click handled in here would
// run inside the command, ahead of the input that started it.
inline void LetPendingEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The hourglass for the life of a command; restored also when the command fails.
class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Redrawing of a control held off for a command, resumed also when it fails. A hold inside
// another one leaves the resuming to the outer one.
class TUpdatesHeld
{
public:
    explicit TUpdatesHeld(QWidget* widget)
        : Widget(widget)
        , HeldAlready(widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
    {
        Widget->setUpdatesEnabled(false);
    }
    ~TUpdatesHeld()
    {
        if (!HeldAlready)
            Widget->setUpdatesEnabled(true);
    }
    TUpdatesHeld(const TUpdatesHeld&) = delete;
    TUpdatesHeld& operator=(const TUpdatesHeld&) = delete;

private:
    QWidget* Widget;
    // Held by the widget itself, not only through a parent whose redrawing is held.
    bool HeldAlready;
};

// Runs a command's final step when the scope ends, also on failure.
template <typename Step> class TFinally
{
public:
    explicit TFinally(Step step)
        : FinalStep(std::move(step))
    {
    }
    // A cleanup step that fails must not end the program.
    ~TFinally()
    {
        try {
            FinalStep();
        } catch (...) {
        }
    }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    Step FinalStep;
};
