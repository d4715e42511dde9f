// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's options: only arguments in front of the file name that start with "--"
// are options, so that every other argument keeps naming the start-up file.
#include "app/window/command_line.h"

#include <QTest>

#include <string>
#include <vector>

// Feeds lists of arguments to ParseStartOptions and compares the action, the end-of-options flag
// and the error text it returns. The data function holds the lists and the test turns each into
// the strings the parser takes. No window is opened. The declaration here lets QTest carry a
// TStartAction in a column.
Q_DECLARE_METATYPE(TStartAction)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void optionsInFrontOfTheName_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<TStartAction>("action");
        QTest::addColumn<bool>("endsOptions");
        QTest::addColumn<QString>("error");
        const auto run = TStartAction::Run;
        QTest::newRow("no argument") << QStringList() << run << false << "";
        QTest::newRow("a file") << QStringList { "notes.qxt" } << run << false << "";
        // The first argument without dashes ends the options, so "--notes.qxt" behind it belongs
        // to the name.
        QTest::newRow("a name split at blanks")
            << QStringList { "My", "--notes.qxt" } << run << false << "";
        QTest::newRow("a name with one dash") << QStringList { "-notes.qxt" } << run << false << "";
        QTest::newRow("a lone dash") << QStringList { "-" } << run << false << "";
        QTest::newRow("an option after the name")
            << QStringList { "notes.qxt", "--help" } << run << false << "";
        // A bare "--" is reported in EndsOptions, and the "--help" after it no longer counts as an
        // option.
        QTest::newRow("end of options") << QStringList { "--", "--help" } << run << true << "";
        QTest::newRow("help") << QStringList { "--help" } << TStartAction::Help << false << "";
        QTest::newRow("version") << QStringList { "--version", "x" } << TStartAction::Version
                                 << false << "";
        // Options are matched whole: "--helps" is not taken for "--help".
        QTest::newRow("unknown option")
            << QStringList { "--helps", "notes.qxt" } << TStartAction::UsageError << false
            << "unknown option '--helps'";
        QTest::newRow("an option with a value")
            << QStringList { "--help=all" } << TStartAction::UsageError << false
            << "unknown option '--help=all'";
    }

    void optionsInFrontOfTheName()
    {
        QFETCH(QStringList, args);
        QFETCH(TStartAction, action);
        QFETCH(bool, endsOptions);
        QFETCH(QString, error);
        // The list starts with the first real argument, without the program's name.
        std::vector<std::string> arguments;
        for (const QString& arg : args)
            arguments.push_back(arg.toStdString());
        const TStartOptions options = ParseStartOptions(arguments);
        QCOMPARE(options.Action, action);
        QCOMPARE(options.EndsOptions, endsOptions);
        QCOMPARE(QString::fromStdString(options.Error), error);
    }
};

// The parser needs no display, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
