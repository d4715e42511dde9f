// SPDX-License-Identifier: GPL-3.0-or-later
// What the window opens and saves reads back as the same tree: open, edit, Ctrl+S, open again.
#include "support/article_fixture.h"
#include "tree/tree.h"

#include <QTest>

namespace {

// Runs one cycle per data row: a document is opened under a given file name, edited if the row
// asks for it, saved with Ctrl+S and compared byte for byte with the file on disk. If those bytes
// were expected to differ from what was opened, the file is opened again in the same window and
// its tree is compared as text too. The helpers build the input and expected bytes and flatten the
// tree, while the test table holds the edits and results.
const QByteArray kHeader = "<qx-Vornell version 0.9>\r\n";
const QByteArray kMarker = "<end node> 5P9i0s8y19Z";

// The article must bring its own line ends, because the marker follows it directly. Without an
// article the marker comes right after the level line.
QByteArray Record(const QByteArray& title, int level, const QByteArray& article = {})
{
    return "<node>\r\n" + title + "\r\n" + QByteArray::number(level) + "\r\n" + article + kMarker
        + "\r\n";
}

// Records of one level more each; built without temporaries, which cost seconds in a
// sanitizer build.
QByteArray Chain(int depth)
{
    QByteArray bytes = kHeader;
    // A record with a three-digit level takes exactly 40 bytes, so this is a hint rather than a
    // limit: with longer levels the array grows past it.
    bytes.reserve(depth * 40);
    for (int i = 0; i < depth; ++i) {
        bytes.append("<node>\r\nn\r\n");
        bytes.append(QByteArray::number(i));
        bytes.append("\r\n");
        bytes.append(kMarker);
        bytes.append("\r\n");
    }
    return bytes;
}

// Level, title and stored article of every node, as bytes.
QByteArray Outline(const TFormMainUnderTest& window)
{
    QByteArray out;
    for (const vornell::TTreeNode* node = window.Nodes.GetFirstNode(); node;
         node = node->GetNext()) {
        out += QByteArray::number(node->Level()) + ' ' + QByteArray::fromStdString(node->Text());
        // A node without stored article data prints no brackets, as in "1 b", so a missing article
        // shows up differently from one that holds text.
        if (node->Data())
            out += " [" + QByteArray::fromStdString(std::string(window.Tree->GetArticleText(node)))
                + ']';
        out += '\n';
    }
    return out;
}

enum class TEdit { None, RenameWithCarriageReturn, TypeTheEndMarker };

} // namespace

class TestFileRoundTrip : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, so no row sees settings left by the one before.
    void init() { ResetSettings(); }

    void savedFileReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<TEdit>("edit");
        QTest::addColumn<QByteArray>("saved"); // empty: exactly the document opened
        QTest::addColumn<QByteArray>("back"); // empty: the tree as it was saved

        // The root is titled "x" on purpose: opened as r.qxt it takes the title "r" from the file
        // name, which the expected bytes below show.
        const QByteArray garden = kHeader + Record("x", 0) + Record("Roses", 1) + Record("b", 1);
        // A title fills one line of its record, so the carriage return has to become a space
        // before it reaches the file.
        QTest::newRow("title with a carriage return")
            << "r.qxt" << garden << TEdit::RenameWithCarriageReturn
            << kHeader + Record("r", 0) + Record("Ro ses", 1) + Record("b", 1)
            << QByteArray("0 r\n1 Ro ses\n1 b\n");
        // The typed line is saved with a space after it, so it no longer equals the marker and
        // cannot end the record early. The blank line that closes the article in the file is not
        // part of the text read back.
        QTest::newRow("article line typed equal to the end marker")
            << "r.qxt" << garden << TEdit::TypeTheEndMarker
            << kHeader + Record("r", 0, "x\r\n" + kMarker + " \r\ny\r\n\r\n") + Record("Roses", 1)
                + Record("b", 1)
            << "0 r [x\r\n" + kMarker + " \r\ny\r\n]\n1 Roses\n1 b\n";
        // On opening, the marker is the tail of a longer line and harmless. Saving turns the lone
        // line feed into a full line end, which puts the marker on a line of its own, so it needs
        // the added space here too.
        QTest::newRow("lone line feed splitting into the end marker") << "r.qxt"
                                                                      << kHeader + Record("r", 0)
                + Record("a", 1, "x\n" + kMarker + "\r\n\r\n") + Record("b", 1)
                                                                      << TEdit::None
                                                                      << kHeader + Record("r", 0)
                + Record("a", 1, "x\r\n" + kMarker + " \r\n\r\n")
                + Record("b", 1) << "0 r\n1 a [x\r\n" + kMarker + " \r\n]\n1 b\n";
        // The root is already titled "n", as the file name has it, so the saved bytes must equal
        // the opened ones.
        QTest::newRow("chain of 200 levels")
            << "n.qxt" << Chain(200) << TEdit::None << QByteArray() << QByteArray();
        // Code that called itself once per level would risk exhausting the stack at this depth.
        QTest::newRow("chain of a million levels")
            << "n.qxt" << Chain(1'000'000) << TEdit::None << QByteArray() << QByteArray();
        // The root's title from a name the code page lacks must not move the document to UTF-8.
        QTest::newRow("Windows-1252 file under a CJK name")
            << QString::fromUtf8("\xe6\x97\xa5\xe8\xa8\x98.qxt")
            << kHeader + Record("x", 0, "K\xe4se\r\n\r\n") + Record("Br\xf6t", 1) << TEdit::None
            << kHeader + Record("??", 0, "K\xe4se\r\n\r\n") + Record("Br\xf6t", 1) << QByteArray();
    }

    void savedFileReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, document);
        QFETCH(TEdit, edit);
        QFETCH(QByteArray, saved);
        QFETCH(QByteArray, back);

        TArticleFixture fixture(document, name);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // Taken right after opening, so that both the save and the second opening can be held
        // against it.
        const vornell::TTextEncoding encoding = window.Tree->Encoding;
        if (edit == TEdit::RenameWithCarriageReturn) {
            window.VisualTreeEdited(
                window.Nodes.GetFirstNode()->getFirstChild(), QStringLiteral("Ro\rses"));
        } else if (edit == TEdit::TypeTheEndMarker) {
            QTest::keyClicks(window.Article, QStringLiteral("x"));
            QTest::keyClick(window.Article, Qt::Key_Return);
            QTest::keyClicks(window.Article, QString::fromLatin1(kMarker));
            QTest::keyClick(window.Article, Qt::Key_Return);
            QTest::keyClicks(window.Article, QStringLiteral("y"));
        }
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window.TreeModified, false);
        QCOMPARE(window.Tree->Encoding, encoding);
        QCOMPARE(ReadFile(fixture.FilePath()), saved.isEmpty() ? document : saved);

        // Saved as it was opened, the file reads back as what was opened.
        if (saved.isEmpty())
            return;
        // Taken after the save but before the tree is replaced. The Windows-1252 row gives no
        // outline of its own and relies on this one.
        const QByteArray before = Outline(window);
        window.OpenTreeFile(fixture.FilePath());
        QCOMPARE(Outline(window), back.isEmpty() ? before : back);
        QCOMPARE(window.Tree->Encoding, encoding);
    }
};

QTEST_MAIN(TestFileRoundTrip)
#include "tst_file_round_trip.moc"
