// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a Qt program by bench_startup (LD_PRELOAD), which leaves the program as it is:
// once the program's main window has been shown (and, where the window has the signal
// StartupFinished, its start-up is over) and the pending events are processed, it writes one
// byte to the descriptor in VORNELL_BENCH_READY_FD and ends the process at once, so that the
// clean-up is not timed.
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

namespace {

void ReportIdle()
{
    QCoreApplication::processEvents();
    const char* fd = std::getenv("VORNELL_BENCH_READY_FD");
    _exit(fd && ::write(std::atoi(fd), "r", 1) == 1 ? 0 : 1);
}

class TShowWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QMainWindow*>(watched);
        if (Idle || event->type() != QEvent::Show || !window || !window->isWindow())
            return false;
        // A timer of no interval runs once the events waiting then are processed.
        Idle = new QTimer(this);
        Idle->setSingleShot(true);
        Idle->setInterval(0);
        QObject::connect(Idle, &QTimer::timeout, ReportIdle);
        if (window->metaObject()->indexOfSignal("StartupFinished()") >= 0)
            QObject::connect(window, SIGNAL(StartupFinished()), Idle, SLOT(start()));
        else
            Idle->start();
        return false;
    }

private:
    QTimer* Idle = nullptr;
};

void Install()
{
    qApp->installEventFilter(new TShowWatch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
