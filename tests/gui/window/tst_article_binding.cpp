// SPDX-License-Identifier: GPL-3.0-or-later
// The article binding: edits stay in the editor until the selection moves or the editor loses
// the focus, and then go to the node they were made in; the tab's caption and hint; the editor's
// length limit; edited text in the document's encoding.
#include "support/article_fixture.h"

#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "tree/node_storage.h"
#include "tree/tree.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>

using vornell::TTreeNode;

namespace {

// Lines of 99 characters and a line break: long texts that lay out quickly.
QString LongText(qsizetype length)
{
    QString text;
    text.reserve(length);
    // Full lines of 100 characters are added while they fit, then one run of y fills the rest. For
    // 999,998 that is 9,999 lines and 98 y, so the text ends in y with no line break after it.
    while (text.size() < length)
        text += (text.size() + 100 <= length) ? QString(99, QLatin1Char('x')) + QLatin1Char('\n')
                                              : QString(length - text.size(), QLatin1Char('y'));
    return text;
}

// Key presses that type text, also characters QTest has no key for.
void Type(TArticleEditor& article, const QString& text)
{
    for (const QChar c : text) {
        // Qt's key codes for Latin letters and digits equal the upper-case character codes. For a
        // character such as U+2192 the number matters little, since the event's text carries what
        // is typed.
        int key = c.toUpper().unicode();
        QString typed(c);
        if (c == QLatin1Char('\t')) {
            key = Qt::Key_Tab;
        } else if (c == QLatin1Char('\n')) {
            key = Qt::Key_Return;
            // A Return key press carries a carriage return as its text, not a line feed.
            typed = QStringLiteral("\r");
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        // Sent straight to the editor, so the press arrives whether or not the editor has the
        // focus, and it has been handled by the time the call returns.
        QCoreApplication::sendEvent(&article, &press);
    }
}

void MoveCaretToEnd(TArticleEditor& article)
{
    // textCursor() hands out a copy, so the move has no effect on the editor until the copy is set
    // back.
    QTextCursor cursor = article.textCursor();
    cursor.movePosition(QTextCursor::End);
    article.setTextCursor(cursor);
}

} // namespace

// Drives a real window over small documents and compares what the editor shows with the bytes the
// nodes hold. An edit first lives in the editor alone and raises ArticleModified and TreeModified;
// a selection change, a loss of focus or a save then stores it in ArticleNode, which clears the
// first flag, while the second stays up until the file is written. Editor text breaks lines with a
// line feed, stored articles with a carriage return and line feed in the document's encoding, so
// expected values differ in form between the two sides.
class TestArticleBinding : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so settings
    // changed by one case do not reach the next.
    void init() { ResetSettings(); }

    void editsGoToTheNodeTheyWereMadeIn()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* root = fixture.Node("garden");
        TTreeNode* tulips = fixture.Node("garden/Tulips");

        // The window starts with the root's article in the editor and the caret before its first
        // character, which is why the typed text ends up in front of "Plan".
        QTest::keyClicks(window.Article, "New ");
        QVERIFY(window.ArticleModified);
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        // Nothing reaches the node while the editor keeps the focus.
        QCOMPARE(fixture.Stored(root), QByteArray("Plan for spring\r\n"));

        fixture.ClickNode(tulips);
        QCOMPARE(fixture.Stored(root), QByteArray("New Plan for spring\r\n"));
        QCOMPARE(window.ArticleNode, tulips);
        QCOMPARE(window.Article->Text(), QStringLiteral("Plant in October\nBuy bulbs\n"));
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("Tulips"));
        // Storing the edit settles the article flag only. The document still differs from its
        // file, so the tree flag has to survive the move.
        QVERIFY(!window.ArticleModified);
        QVERIFY(window.TreeModified);
        // Showing a node must not rewrite it: its bytes are still those of the file.
        QCOMPARE(fixture.Stored(tulips), QByteArray("Plant in October\r\nBuy bulbs\r\n"));
    }

    // Events that arrive while a key is being handled run after the key is in the text.
    void keysQueuedBehindAKeyKeepTheirOrder()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        fixture.SetArticle(QString());
        // All four presses are in the queue before the first is handled. If handling "a" ran the
        // queue before inserting its letter, the later letters would get in first and the text
        // could read "dcba". postEvent takes ownership of the events, hence the bare new.
        for (const char c : { 'a', 'b', 'c', 'd' })
            QCoreApplication::postEvent(window.Article,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier,
                    QString(QLatin1Char(c))));
        QTRY_COMPARE(window.Article->Text(), QStringLiteral("abcd"));
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
    }

    void keyQueuedBeforeAClickIsStoredInItsNode()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* root = fixture.Node("garden");
        TTreeNode* tulips = fixture.Node("garden/Tulips");
        QWidget* viewport = window.VisualTree->viewport();
        // Taken before anything is queued, in viewport coordinates, because the mouse events below
        // go to the viewport and not to the tree widget itself.
        const QPoint row = window.VisualTree->visualRect(window.Model().IndexOf(tulips)).center();
        QCoreApplication::postEvent(
            window.Article, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        // The buttons argument describes the state after the event: the left button is down after
        // the press, and no button is down after the release.
        for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
            QCoreApplication::postEvent(viewport,
                new QMouseEvent(type, row, viewport->mapToGlobal(row), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier));
        // Runs the event loop until the click has moved the binding. The key came first in the
        // queue, so its letter belongs to the root although the editor shows Tulips by the time of
        // the checks.
        QTRY_COMPARE(window.ArticleNode, tulips);
        QCOMPARE(fixture.Stored(root), QByteArray("xPlan for spring\r\n"));
        QCOMPARE(window.Article->Text(), QStringLiteral("Plant in October\nBuy bulbs\n"));
        QVERIFY(!window.ArticleModified);
    }

    void selectionMovedByACommandStoresIntoTheNodeShownBefore()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* root = fixture.Node("garden");
        TTreeNode* pruning = fixture.Node("garden/Roses/Pruning");

        QTest::keyClicks(window.Article, "Late ");
        window.ViewState().Select(pruning);
        // The editor never lost the focus, so the store checked below was caused by the selection
        // change alone.
        QVERIFY(window.Article->hasFocus());
        QCOMPARE(fixture.Stored(root), QByteArray("Late Plan for spring\r\n"));
        QCOMPARE(fixture.Stored(pruning), QByteArray("March\r\n"));
        QCOMPARE(window.Article->Text(), QStringLiteral("March\n"));
        QCOMPARE(window.ArticleNode, pruning);
        QVERIFY(!window.ArticleModified);

        // Leaving the editor now finds nothing to store.
        window.VisualTree->setFocus();
        QCOMPARE(fixture.Stored(pruning), QByteArray("March\r\n"));
    }

    void keysThatChangeNothingStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("marking");
        QTest::addColumn<bool>("treeModified");
        // The lone line feed inside the first article is the point of this document. Storing
        // editor text writes a carriage return and line feed for each break, so a needless rewrite
        // would show up as changed bytes.
        const QByteArray lineFeedInside = "<qx-Vornell version 0.9>\r\n<node>\r\nTop\r\n0\r\n"
                                          "one\nstill one\r\n<end node> 5P9i0s8y19Z\r\n"
                                          "<node>\r\nOther\r\n1\r\n<end node> 5P9i0s8y19Z\r\n";
        QTest::newRow("arrows, Home, End, Page Down") << Fixture("garden.qxt") << false << false;
        // F5 marks without changing: the flags follow the rule, the bytes stay as in the file.
        QTest::newRow("a marking key on an article with a line feed inside a line")
            << lineFeedInside << true << true;
    }

    void keysThatChangeNothingStoreNothing()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, marking);
        QFETCH(bool, treeModified);
        TArticleFixture fixture(document);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* root = window.Nodes.GetFirstNode();
        const QByteArray before = fixture.Stored(root);

        // None of these keys changes the text, so ArticleModified must still be false after the
        // whole run when F5 is not pressed.
        for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Right, Qt::Key_End, Qt::Key_Home,
                 Qt::Key_PageDown, Qt::Key_Left })
            QTest::keyClick(window.Article, key);
        if (marking)
            QTest::keyClick(window.Article, Qt::Key_F5);
        QCOMPARE(window.ArticleModified, marking);
        // The click makes the binding leave the root. In the F5 row the article counts as modified
        // at this point, and the stored bytes must still come out equal to those read before.
        fixture.ClickNode(root->getFirstChild());
        QCOMPARE(window.TreeModified, treeModified);
        QCOMPARE(fixture.Stored(root), before);
    }

    void blankArticleIsStoredAsNone()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* tulips = fixture.Node("garden/Tulips");
        window.ViewState().Select(tulips);
        window.Article->selectAll();
        QTest::keyClick(window.Article, Qt::Key_Delete);
        // Only spaces, a tab and line breaks are left in the editor, so its text is not empty but
        // holds nothing visible.
        Type(*window.Article, QStringLiteral(" \t\n  \n"));
        window.VisualTree->setFocus();
        // The node ends up with no article data at all, not with an article made of blanks, and
        // the change still counts as a modification of the tree.
        QVERIFY(!tulips->Data());
        QCOMPARE(fixture.Stored(tulips), QByteArray());
        QVERIFY(window.TreeModified);
    }

    void deletedNodeIsForgotten()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* roses = fixture.Node("garden/Roses");
        window.ViewState().Select(fixture.Node("garden/Roses/Pruning"));
        window.Article->selectAll();
        // Formatting the selection makes the window remember the node for undo. Now both
        // ArticleNode and UndoFormatNode point into the subtree that is about to be deleted, since
        // Pruning lies under Roses.
        window.ToUpperCase1Click();
        QVERIFY(window.UndoFormatNode);
        // Inside an update the container announces a reset, not each removal.
        window.Nodes.BeginUpdate();
        window.Tree->DeleteSubtree(roses);
        // Checked before EndUpdate, so both pointers have to be cleared while the update is still
        // open. Clearing them only on the reset would leave them dangling until then.
        QVERIFY(!window.ArticleNode);
        QVERIFY(!window.UndoFormatNode);
        window.Nodes.EndUpdate();
    }

    void tabCaptionFollowsTitleOnlyAtItsMoments()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* roses = fixture.Node("garden/Roses");
        fixture.ClickNode(roses);
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("Roses"));

        // A new title alone leaves the caption as it was; the caption catches up when the editor
        // receives the focus.
        window.VisualTreeEdited(roses, QStringLiteral("Climbing roses"));
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("Roses"));
        window.Article->setFocus();
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("Climbing roses"));
    }

    void tabHintIsTheSelectedNodesPath_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("hint");
        QTest::newRow("top-level node: its title alone") << "garden"
                                                         << "garden";
        QTest::newRow("two levels down") << "garden/Roses/Pruning"
                                         << "garden/Roses/Pruning";
        // The empty path makes the test select a null node.
        QTest::newRow("no selection: no hint") << QString() << QString();
    }

    void tabHintIsTheSelectedNodesPath()
    {
        QFETCH(QString, selected);
        QFETCH(QString, hint);
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        window.ViewState().Select(fixture.Node("garden/Tulips"));
        // The hint is refreshed by mouse movement over the tabs. A first move sets it to Tulips,
        // so the second has an old value to replace; without that, the row with no selection would
        // pass even if the hint were never touched.
        QMouseEvent first(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.TabsArticles, &first);
        QCOMPARE(window.TabsArticles->toolTip(), QStringLiteral("garden/Tulips"));

        window.ViewState().Select(selected.isEmpty() ? nullptr : fixture.Node(selected));
        QMouseEvent move(QEvent::MouseMove, QPointF(6, 5), QPointF(6, 5), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.TabsArticles, &move);
        QCOMPARE(window.TabsArticles->toolTip(), hint);
    }

    void editorTakesNoTextBeyondItsLimit()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TArticleEditor& article = *window.Article;
        QCOMPARE(article.MaxLength(), 1'000'000);

        fixture.SetArticle(LongText(999'998));
        MoveCaretToEnd(article);
        // Two places are free: "a" and "b" fill them, and "c" is refused with a single beep. The
        // Return below is refused as well, as a line break counts towards the length.
        QTest::keyClicks(&article, "abc");
        QCOMPARE(article.TextLength(), 1'000'000);
        QVERIFY(article.Text().endsWith(QStringLiteral("ab")));
        QCOMPARE(fixture.Dialogs.Seen, QStringList({ "beep" }));
        QTest::keyClick(&article, Qt::Key_Return);
        QCOMPARE(article.TextLength(), 1'000'000);

        // Replacing a selection by as much text still works.
        QTextCursor cursor = article.textCursor();
        // Selects the "ab" at the end. "c" replaces both characters, giving 999,999, and "d"
        // brings the text back to 1,000,000.
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
        article.setTextCursor(cursor);
        QTest::keyClicks(&article, "cd");
        QVERIFY(article.Text().endsWith(QStringLiteral("cd")));

        // A paste takes what fits; the clipboard keeps all of it.
        QTest::keyClick(&article, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText(QStringLiteral("pqr"));
        // Drops the beeps heard so far, so that the list below shows exactly the one from the
        // paste.
        fixture.Dialogs.Seen.clear();
        window.PopupArticlePasteClick();
        QVERIFY(article.Text().endsWith(QStringLiteral("cp")));
        QCOMPARE(article.TextLength(), 1'000'000);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pqr"));
        QCOMPARE(fixture.Dialogs.Seen, QStringList({ "beep" }));

        // Commands that insert are held to the limit too.
        window.Date1Click();
        QCOMPARE(article.TextLength(), 1'000'000);
    }

    void longerStoredArticleIsShownWholeAndCanOnlyShrink()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* roses = fixture.Node("garden/Roses");
        const QString text = LongText(1'000'050);
        // Written to the node directly, which gets 50 characters more into the article than the
        // editor would let a user type.
        window.Tree->StoreArticleText(roses, QString(text).replace("\n", "\r\n").toStdString());
        window.ViewState().Select(roses);
        TArticleEditor& article = *window.Article;
        QCOMPARE(article.TextLength(), 1'000'050);

        MoveCaretToEnd(article);
        // Over the limit a key that adds text does nothing, while Backspace still works and takes
        // off one character at a time.
        QTest::keyClick(&article, Qt::Key_Z);
        QCOMPARE(article.TextLength(), 1'000'050);
        QTest::keyClick(&article, Qt::Key_Backspace);
        QCOMPARE(article.TextLength(), 1'000'049);
        window.VisualTree->setFocus();
        // The shown text ends without a line break, and storing adds the closing one. Everything
        // past the limit has to be in the node too, or merely opening and trimming a long article
        // would cut it.
        QCOMPARE(fixture.Stored(roses),
            QString(article.Text() + QLatin1Char('\n')).replace("\n", "\r\n").toUtf8());
    }

    // Text can arrive without a key the rule would mark: an input method's commit.
    void inputMethodTextIsMarkedAndHeldToTheLimit()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TArticleEditor& article = *window.Article;
        fixture.SetArticle(LongText(999'998));
        MoveCaretToEnd(article);
        QInputMethodEvent commit;
        // The commit holds three UTF-16 units. The first character brings the length to 999,999,
        // and the second would need two more and reach 1,000,001.
        commit.setCommitString(QStringLiteral("\u65e5\U00020000"));
        QCoreApplication::sendEvent(&article, &commit);
        // The second character has two halves; it does not fit and is not split.
        QVERIFY(article.Text().endsWith(QStringLiteral("y\u65e5")));
        QCOMPARE(article.TextLength(), 999'999);
        QCOMPARE(fixture.Dialogs.Seen, QStringList({ "beep" }));
        QVERIFY(window.ArticleModified);
        window.VisualTree->setFocus();
        // Text that came without a key press is stored on leaving the editor like typed text, here
        // as the three UTF-8 bytes of U+65E5.
        QVERIFY(fixture.Stored(window.Nodes.GetFirstNode()).endsWith("y\xe6\x97\xa5\r\n"));
    }

    void noBreakSpacesAndShiftEnterKeepTheirMeaning()
    {
        // The bytes C2 A0 are a no-break space, which QTextDocument's plain text would turn into
        // an ordinary space. The literal is split after them because a "b" right behind would be
        // read as part of the hexadecimal escape.
        const QByteArray document = "<qx-Vornell version 0.9>\r\n<node>\r\nTop\r\n0\r\n"
                                    "a\xc2\xa0"
                                    "b\r\n<end node> 5P9i0s8y19Z\r\n";
        TArticleFixture fixture(document);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        MoveCaretToEnd(*window.Article);
        // Shift+Enter makes Qt insert a line separator, not a new paragraph. The node must receive
        // an ordinary line break for it: the caret stands after the article's closing break, so an
        // empty line and then "c" follow.
        QTest::keyClick(window.Article, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(window.Article, "c");
        window.VisualTree->setFocus();
        QCOMPARE(fixture.Stored(window.Nodes.GetFirstNode()),
            QByteArray("a\xc2\xa0"
                       "b\r\n\r\nc\r\n"));
    }

    // The status text of the move to UTF-8 comes in the middle of a binding; what waits in the
    // event queue runs after it.
    void bindingThatConvertsTheDocumentRunsToItsEnd()
    {
        TArticleFixture fixture(Fixture("cp1252.qxt"), QStringLiteral("cp1252.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* root = window.Nodes.GetFirstNode();
        TTreeNode* child = root->getFirstChild();
        // The queued call only posts the selection of the root. It runs when control is back in
        // the event loop, thus after the binding of the child that is under way when the text is
        // announced.
        QObject::connect(
            &window, &TFormMain::StatusTextChanged, &window, [&window, root](const QString& text) {
                if (text == QStringLiteral("The document now uses UTF-8  "))
                    QMetaObject::invokeMethod(
                        &window, [&window, root] { window.ViewState().Select(root); },
                        Qt::QueuedConnection);
            });
        MoveCaretToEnd(*window.Article);
        // Windows-1252 has no arrow, so storing the root's article forces the move to UTF-8.
        Type(*window.Article, QStringLiteral("\u2192"));

        window.ViewState().Select(child);
        // The selection waiting in the queue wins over the child. Editor, ArticleNode and
        // selection must then agree on the root, with its text decoded in the new encoding.
        QTRY_COMPARE(window.ViewState().Selected(), root);
        QCOMPARE(window.ArticleNode, root);
        QCOMPARE(window.Article->Text(),
            window.Codec().DecodeArticle(fixture.Stored(root).toStdString()));
        QVERIFY(window.Article->Text().endsWith(QStringLiteral("\u2192\n")));
    }

    void characterOutsideWindows1252MovesTheDocumentToUtf8()
    {
        TArticleFixture fixture(Fixture("cp1252.qxt"), QStringLiteral("cp1252.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* root = window.Nodes.GetFirstNode();
        TTreeNode* child = root->getFirstChild();
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);

        // A character the encoding holds keeps the document as it is.
        MoveCaretToEnd(*window.Article);
        Type(*window.Article, QStringLiteral("\u00e9"));
        fixture.ClickNode(child);
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
        // One byte E9 is the Windows-1252 form; in UTF-8 the same letter would be C3 A9.
        QVERIFY(fixture.Stored(root).endsWith("\xe9\r\n"));

        // The click above took the focus to the tree. Without it back in the editor, the later
        // setFocus on the tree would cause no loss of focus and store nothing.
        window.Article->setFocus();
        MoveCaretToEnd(*window.Article);
        Type(*window.Article, QStringLiteral("\u2192"));
        window.VisualTree->setFocus();
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Utf8);
        QVERIFY(fixture.StatusTexts.contains(QStringLiteral("The document now uses UTF-8  ")));
        // The whole article is converted, not just the typed part: the opening quote was the
        // single byte AB and is now C2 AB.
        QCOMPARE(fixture.Stored(child), QByteArray("\xc2\xabquoted\xc2\xbb\r\n\xe2\x86\x92\r\n"));

        window.MenuSaveClick();
        const QByteArray saved = ReadFile(fixture.FilePath());
        QVERIFY(saved.contains("\xc2\xabquoted\xc2\xbb\r\n\xe2\x86\x92\r\n"));
        // Text outside the edited article has to be converted too, or the file would mix two
        // encodings.
        QVERIFY(saved.contains("M\xc3\xbcller Caf\xc3\xa9"));

        // A second window has to recognise the encoding from the file alone. Read as Windows-1252,
        // the arrow's three bytes would show as three characters.
        TWindowFixture reopened({ fixture.FilePath() });
        QVERIFY(reopened.Start());
        reopened.Window->ViewState().Select(reopened.Window->Nodes.GetFirstNode()->getFirstChild());
        QCOMPARE(reopened.Window->Article->Text(), QStringLiteral("\u00abquoted\u00bb\n\u2192\n"));
    }

    // The status bar says the document moved to UTF-8 once the step that moved it is over,
    // whichever way the edits were stored, until the user's next key brings the modified state
    // back.
    void conversionNoteStaysInTheStatusBar_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("leaving the editor") << "focus the tree";
        QTest::newRow("selecting another node") << "select";
        QTest::newRow("clicking another node") << "click";
        QTest::newRow("saving with Ctrl+S") << "save";
    }

    void conversionNoteStaysInTheStatusBar()
    {
        QFETCH(QString, store);
        TArticleFixture fixture(Fixture("cp1252.qxt"), QStringLiteral("cp1252.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* child = window.Nodes.GetFirstNode()->getFirstChild();
        MoveCaretToEnd(*window.Article);
        Type(*window.Article, QStringLiteral("\u2192"));
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));

        // In the save row the editor keeps the focus and the selection stays, so saving itself has
        // to store the edit.
        if (store == "focus the tree")
            window.VisualTree->setFocus();
        else if (store == "select")
            window.ViewState().Select(child);
        else if (store == "click")
            fixture.ClickNode(child);
        else
            QTest::keyClick(window.Article, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Utf8);
        const QString note = QStringLiteral("The document now uses UTF-8  ");
        QCOMPARE(window.StatusText(), note);
        // Called directly to avoid waiting for the timer; its update must not replace the note.
        window.TimerUITimer();
        QCOMPARE(window.StatusText(), note);

        // Returning to the editor is not an edit, so the note stays until the key press below.
        window.Article->setFocus();
        QCOMPARE(window.StatusText(), note);
        QTest::keyClick(window.Article, Qt::Key_X);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
    }
};

// Creates the QApplication that the window and its widgets need.
QTEST_MAIN(TestArticleBinding)
#include "tst_article_binding.moc"
