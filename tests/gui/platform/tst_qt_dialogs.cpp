// SPDX-License-Identifier: GPL-3.0-or-later
// The real dialogs: the filters the file dialogs are built with.
#include "app/platform/qt_dialogs.h"

#include <QTest>

class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void fileFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one entry") << "qx-tree files|*.qxt"
                                   << "qx-tree files (*.qxt)";
        // On Linux "*.*" matches only names with a dot: a README would not be listed.
        QTest::newRow("all files, names without a dot too") << "text files|*.txt|all files|*.*"
                                                            << "text files (*.txt);;all files (*)";
        QTest::newRow("several patterns") << "All files|*.*|Executables|*.exe; *.com; *.bat"
                                          << "All files (*);;Executables (*.exe *.com *.bat)";
    }

    void fileFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(TQtDialogs::QtFilter(filter), expected);
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qt_dialogs.moc"
