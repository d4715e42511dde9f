// SPDX-License-Identifier: GPL-3.0-or-later
// The real dialogs: the filters and modes the file dialogs are built with.
#include "app/platform/qt_dialogs.h"

#include <QFileDialog>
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

    // A name typed to open a file is taken as typed ("README" is not "README.txt"); a name to
    // save under gets the extension.
    void fileDialogModes_data()
    {
        QTest::addColumn<TQtDialogs::TFileChoice>("choice");
        QTest::addColumn<QFileDialog::AcceptMode>("acceptMode");
        QTest::addColumn<QFileDialog::FileMode>("fileMode");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("open one") << TQtDialogs::TFileChoice::OpenOne << QFileDialog::AcceptOpen
                                  << QFileDialog::ExistingFile << QString();
        QTest::newRow("open several")
            << TQtDialogs::TFileChoice::OpenSeveral << QFileDialog::AcceptOpen
            << QFileDialog::ExistingFiles << QString();
        QTest::newRow("save") << TQtDialogs::TFileChoice::Save << QFileDialog::AcceptSave
                              << QFileDialog::AnyFile << QString("txt");
    }

    void fileDialogModes()
    {
        QFETCH(TQtDialogs::TFileChoice, choice);
        QFETCH(QFileDialog::AcceptMode, acceptMode);
        QFETCH(QFileDialog::FileMode, fileMode);
        QFETCH(QString, suffix);
        TFileDialogRequest request;
        request.Title = "Import article";
        request.Filter = "Text files|*.txt|All files|*.*";
        request.DefaultExtension = "txt";
        QFileDialog dialog;
        TQtDialogs::SetUpFileDialog(dialog, request, choice);
        QCOMPARE(dialog.acceptMode(), acceptMode);
        QCOMPARE(dialog.fileMode(), fileMode);
        QCOMPARE(dialog.defaultSuffix(), suffix);
        QCOMPARE(dialog.windowTitle(), QString("Import article"));
        QCOMPARE(dialog.nameFilters(), QStringList({ "Text files (*.txt)", "All files (*)" }));
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qt_dialogs.moc"
