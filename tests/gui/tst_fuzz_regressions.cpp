// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzz corpora and findings of the Qt layer's text handling (the clipboard cleaning
// and the document codec) through the checks the fuzz targets run.
#include "checks.h"
#include "checks_qt.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

// A row's name does double duty: it picks the check and names the folder of inputs under both
// roots, so a new target needs a row, a branch and a folder.
class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void inputsKeepTheirProperties_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("clipboard") << QStringLiteral("clipboard");
        QTest::newRow("document_codec") << QStringLiteral("document_codec");
    }

    void inputsKeepTheirProperties()
    {
        QFETCH(QString, target);
        // Any name but "clipboard" gets the codec check, including a new row that has no branch
        // yet.
        const std::function<void(std::string_view)> check = target == QLatin1String("clipboard")
            ? vornell::fuzz::CheckClipboardCleaning
            : vornell::fuzz::CheckDocumentCodec;
        // Counted over both roots, because QDir lists a folder that does not exist as empty and a
        // wrong path would otherwise pass.
        int inputs = 0;
        for (const QString& root : { QStringLiteral(VORNELL_FIXTURES "/fuzz/"),
                 QStringLiteral(VORNELL_FUZZ_CORPUS "/") }) {
            const QDir dir(root + target);
            for (const QString& name : dir.entryList(QDir::Files)) {
                QFile file(dir.filePath(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                ++inputs;
                try {
                    // The explicit size keeps the bytes after an embedded zero in the check.
                    check(std::string_view(bytes.constData(), std::size_t(bytes.size())));
                } catch (const vornell::fuzz::TCheckFailure& failure) {
                    QFAIL(qPrintable(name + QStringLiteral(": ") + failure.what()));
                }
            }
        }
        QVERIFY(inputs > 0);
    }
};

// Creates a QCoreApplication only, so checks run here cannot use widgets.
QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
