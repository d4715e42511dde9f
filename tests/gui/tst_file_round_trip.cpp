// What the window opens and saves reads back as the same tree, byte for byte where nothing was
// edited.
#include "support/article_fixture.h"
#include "tree/tree.h"

#include <QTest>

namespace {

const QByteArray kHeader = "<qx-Vornell version 0.9>\r\n";
const QByteArray kEnd = "<end node> 5P9i0s8y19Z\r\n";

QByteArray Record(const QByteArray& title, int level, const QByteArray& article = {})
{
    return "<node>\r\n" + title + "\r\n" + QByteArray::number(level) + "\r\n" + article + kEnd;
}

} // namespace

class TestFileRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(SettingsFolder.isValid());
        IsolateSettings(SettingsFolder.path());
    }

    void init() { ResetSettings(); }

    // The root's title comes from a name the code page cannot hold; taking it must not move the
    // document to UTF-8, so Save writes the article's bytes as they were.
    void windows1252FileUnderACjkNameSavesItsBytes()
    {
        const QByteArray article = "K\xe4se\r\n\r\n";
        TArticleFixture fixture(kHeader + Record("x", 0, article) + Record("Br\xf6t", 1),
            QString::fromUtf8("\xe6\x97\xa5\xe8\xa8\x98.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
        QCOMPARE(ReadFile(fixture.FilePath()),
            kHeader + Record("??", 0, article) + Record("Br\xf6t", 1));
    }

private:
    QTemporaryDir SettingsFolder;
};

QTEST_MAIN(TestFileRoundTrip)
#include "tst_file_round_trip.moc"
