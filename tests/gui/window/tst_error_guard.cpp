// SPDX-License-Identifier: GPL-3.0-or-later
// The error guard at the event-dispatch boundary: an error that an event handler raises is shown
// through the dialogs interface and goes no further.
#include "app/window/error_guard.h"
#include "support/scripted_dialogs.h"
#include "util/errors.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

// Raises errors from timer callbacks and from callables handed to the guards, then compares what
// the scripted dialogs recorded in Seen. The timer case needs a TVornellApplication as the running
// application, so main builds one itself and passes the test object to qExec.
class TestErrorGuard : public QObject
{
    Q_OBJECT

private slots:
    void errorOfAnUnguardedHandlerIsShown_data()
    {
        QTest::addColumn<bool>("ordinary");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document error") << true << "error: File not found";
        QTest::newRow("any other standard error") << false << "error: out of range";
    }

    void errorOfAnUnguardedHandlerIsShown()
    {
        QFETCH(bool, ordinary);
        QFETCH(QString, expected);
        auto* application = static_cast<TVornellApplication*>(QCoreApplication::instance());
        TScriptedDialogs dialogs;
        application->SetErrorDialogs(&dialogs);
        bool after = false;
        QTimer::singleShot(0, [ordinary] {
            if (ordinary)
                throw vornell::EVornellError("File not found");
            throw std::out_of_range("out of range");
        });
        // Queued behind the throwing timer, so after turning true means that the event loop went
        // on past the exception.
        QTimer::singleShot(0, [&after] { after = true; });
        QTRY_VERIFY(after);
        // The dialogs are local to this test while the application outlives it, so the application
        // must not keep the pointer.
        application->SetErrorDialogs(nullptr);
        QCOMPARE(dialogs.Seen, QStringList { expected });
    }

    void guardedCommandReportsWhetherItRanThrough()
    {
        TScriptedDialogs dialogs;
        QVERIFY(RunGuarded(dialogs, [] {}));
        QVERIFY(!RunGuarded(dialogs, [] { throw vornell::EVornellError("Disk full"); }));
        QCOMPARE(dialogs.Seen, QStringList { "error: Disk full" });
        QVERIFY(!IgnoreErrors([] { throw vornell::EVornellError("Invalid numeric input"); }));
        // The count is still 1 from the disk-full case: IgnoreErrors reports a failure by its
        // return value only.
        QCOMPARE(dialogs.Seen.size(), 1);
    }
};

int main(int argc, char** argv)
{
    TVornellApplication application(argc, argv);
    TestErrorGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_guard.moc"
