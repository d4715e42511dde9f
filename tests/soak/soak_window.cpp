// SPDX-License-Identifier: GPL-3.0-or-later
// The soak test, kept out of the default suite (./test.sh --soak): random edits, moves, saves
// and reopens of a generated notebook through the main window. After every save the file is read
// back and must be the document in memory. VORNELL_SOAK_STEPS (10000) and VORNELL_SOAK_SEED set
// the run; a failure names the step and the seed that repeat it.
#include "app/editor/article_editor.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "app/window/error_guard.h"
#include "support/article_fixture.h"
#include "support/gui_test_support.h"
#include "tree/detached_view.h"
#include "tree/tree.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <random>

namespace {

using vornell::TTreeNode;

// The line that closes a node in the file, and so one that an article line must not equal once
// written.
constexpr std::string_view kEndMarker = "<end node> 5P9i0s8y19Z";

// The document as lines of level, title and article lines; as written (asWritten), the trailing
// blank lines of an article are gone, as the reader drops them.
QStringList Image(const vornell::TTree& tree, bool asWritten)
{
    QStringList image;
    TTreeNode* root = tree.Items().GetFirstNode();
    // Visits the nodes in document order, parents before children. Without a root the image is an
    // empty list.
    for (TTreeNode* n = root; n; n = n->GetNextWithin(root)) {
        vornell::TStringList lines;
        tree.GetArticleLines(n, lines);
        if (asWritten) {
            // A line that equals the marker is written with a space behind it, so that the reader
            // does not end the node there. The expected image gets the same space.
            for (std::string& line : lines)
                if (line == kEndMarker)
                    line += ' ';
            while (!lines.empty() && vornell::IsBlank(lines.back()))
                lines.pop_back();
        }
        QString entry = QString::number(n->Level()) + ' '
            + (n == root ? QString() : QString::fromStdString(n->Text()));
        for (const std::string& line : lines)
            entry += " |" + QString::fromStdString(line);
        image << entry;
    }
    return image;
}

// A notebook of a few dozen nodes over four levels, with articles of a few lines.
QByteArray GeneratedNotebook(std::mt19937& random)
{
    // Draws from the generator of the run, so the seed settles the notebook as well as the steps.
    QByteArray bytes = "<qx-Vornell version 0.9>\r\n";
    int level = 0;
    for (int i = 0; i < 40; ++i) {
        bytes += "<node>\r\nnode " + QByteArray::number(i) + "\r\n" + QByteArray::number(level)
            + "\r\n";
        const int lines = int(random() % 4);
        for (int k = 0; k < lines; ++k)
            bytes += "line " + QByteArray::number(k) + " of " + QByteArray::number(i) + "\r\n";
        if (lines > 0)
            bytes += "\r\n";
        bytes += "<end node> 5P9i0s8y19Z\r\n";
        // The level changes by -1, 0 or 1 and is held between 1 and 4. Only the first node is at
        // 0, which makes it the single root, and no node is more than one level below the one
        // before.
        level = std::max(1, std::min(level + int(random() % 3) - 1, 4));
    }
    return bytes;
}

} // namespace

class SoakWindow : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void randomEditsSavesAndReopens()
    {
        // A value that is not a number reads as 0, which runs no step at all.
        const int steps = qEnvironmentVariableIsSet("VORNELL_SOAK_STEPS")
            ? qEnvironmentVariableIntValue("VORNELL_SOAK_STEPS")
            : 10'000;
        const unsigned seed = qEnvironmentVariableIsSet("VORNELL_SOAK_SEED")
            ? unsigned(qEnvironmentVariableIntValue("VORNELL_SOAK_SEED"))
            : std::random_device()();
        // Printed before anything can go wrong, so the seed is known even if the run crashes.
        qInfo("soak: %d steps, VORNELL_SOAK_SEED=%u", steps, seed);
        // The one source of chance. Adding, removing or reordering a draw anywhere changes all
        // later steps of a given seed.
        std::mt19937 random(seed);

        TArticleFixture fixture(GeneratedNotebook(random), QStringLiteral("soak.qxt"));
        // Started and activated with time to spare: a loaded machine may be slow to do either.
        QVERIFY(fixture.TWindowFixture::Start());
        fixture.Form().activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Form().isActiveWindow(), 20000);
        TFormMainUnderTest& window = fixture.Form();
        // Work done on a timer would depend on the clock and not on the seed, and a failure might
        // not repeat.
        window.TimerUI->stop();
        const QString file = fixture.FilePath();
        // The count must not be 0; the caller checks Nodes.Count() first.
        const auto pick = [&](std::size_t count) { return std::size_t(random() % count); };

        int saves = 0;
        for (int step = 0; step < steps; ++step) {
            const QByteArray where = "step " + QByteArray::number(step)
                + ", VORNELL_SOAK_SEED=" + QByteArray::number(seed);
            // A title edit opened by the step before has the focus, so it ends here before the
            // next command runs.
            if (window.ViewState().IsEditing()) {
                // Finish the title edit with a title of its own, or give it up.
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY2(editor, where.constData());
                if (random() % 2)
                    editor->setText("title " + QString::number(step));
                // Three times in four the title is committed, otherwise dropped.
                QTest::keyClick(editor, random() % 4 ? Qt::Key_Return : Qt::Key_Escape);
            }
            if (window.Nodes.Count() > 0 && random() % 3 == 0)
                window.ViewState().Select(window.Nodes.Item(pick(window.Nodes.Count())));
            // Assigned, not appended: a Yes that no dialog took does not pile up for later steps.
            fixture.Dialogs.Answers = { TDialogAnswer::Yes };

            const int action = int(random() % 20);
            // Commands go through RunGuarded() with the scripted dialogs; the loop after the
            // switch looks for errors among what those dialogs saw.
            const auto run = [&](void (TFormMain::*command)()) {
                RunGuarded(fixture.Dialogs, [&] { (window.*command)(); });
            };
            // Of the 20 values, 18 and 19 have no case of their own and save, so about one step in
            // ten does.
            switch (action) {
            case 0:
                run(&TFormMainUnderTest::PopupTreeAddNodeClick);
                break;
            case 1:
                run(&TFormMainUnderTest::InsertsiblingnodeBeforeClick);
                break;
            case 2:
                run(&TFormMainUnderTest::InsertsiblingnodeafterClick);
                break;
            case 3:
                // Keeps the notebook from being emptied. A deletion takes the whole subtree, so
                // the count can still drop below 20.
                if (window.Nodes.Count() > 20)
                    run(&TFormMainUnderTest::PopupDeleteNodeClick);
                break;
            case 4:
                run(&TFormMainUnderTest::PopupTreeEditClick);
                break;
            case 5:
                run(&TFormMainUnderTest::PopupMenuTreeMoveUpClick);
                break;
            case 6:
                run(&TFormMainUnderTest::PopupMenuTreeMoveDownClick);
                break;
            case 7:
                run(&TFormMainUnderTest::PopupMenuTreeMoveLeftClick);
                break;
            case 8:
                run(&TFormMainUnderTest::PopupMenuTreeMoveRightClick);
                break;
            case 9:
                run(&TFormMainUnderTest::Movesiblingsright1Click);
                break;
            case 10:
                run(&TFormMainUnderTest::Moveallchildrenonelevelup1Click);
                break;
            case 11:
                // Sorting is held to about one step in 200.
                if (random() % 10 == 0)
                    run(&TFormMainUnderTest::ButtonSortSubtreeClick);
                break;
            case 12:
            case 13:
            case 14: {
                // Typing into the article, a line break now and then.
                if (!window.Article->isEnabled())
                    break;
                window.Article->setFocus();
                // Half of the typing goes to the end of the article, the rest to wherever the
                // cursor stands.
                if (random() % 2)
                    window.PopupArticleGotoEndClick();
                // The word carries the step number, such as "w37", so a difference in the images
                // points to the step that typed it.
                QTest::keyClicks(window.Article, "w" + QString::number(step));
                if (random() % 3 == 0)
                    QTest::keyClick(window.Article, Qt::Key_Return);
                break;
            }
            case 15:
                if (window.Article->isEnabled()) {
                    // Either two lines with a CR LF between them or a single letter.
                    QGuiApplication::clipboard()->setText(
                        random() % 2 ? QStringLiteral("pasted\r\nlines") : QStringLiteral("x"));
                    run(&TFormMainUnderTest::PopupArticlePasteClick);
                }
                break;
            case 16:
                if (window.Article->isEnabled())
                    run(&TFormMainUnderTest::PopupArticleCutClick);
                break;
            case 17:
                // Leaves the editor without changing the selection, so edits may be pending while
                // the tree has the focus.
                window.VisualTree->setFocus();
                break;
            default: {
                // Save; now and then open the file again.
                if (window.ViewState().IsEditing())
                    break;
                run(&TFormMainUnderTest::MenuSaveClick);
                ++saves;
                // A save that did not go through would leave the flag set.
                QVERIFY2(!window.TreeModified, where.constData());
                // Image() walks from the first root only, so a second one would escape the
                // comparison.
                QCOMPARE(window.Nodes.TopCount(), std::size_t(1));
                // A tree of its own, without a widget, reads the file back, so the window's state
                // cannot hide a mistake in what was written. Nodes and view come first because the
                // tree is built on them.
                vornell::TTreeNodes nodes;
                vornell::TDetachedView view;
                vornell::TTree back(nodes, view);
                back.LoadFromFile(file.toStdString(), nullptr);
                // The document in memory is put in its written form; what was read back is taken
                // as it is.
                const QStringList expected = Image(*window.Tree, true);
                const QStringList actual = Image(back, false);
                // QCOMPARE reports only the first entry that differs, so both images are printed
                // in full.
                if (actual != expected)
                    qWarning() << where << "\nin memory:" << expected << "\nread back:" << actual;
                QCOMPARE(actual, expected);
                if (random() % 4 == 0) {
                    RunGuarded(fixture.Dialogs, [&] { window.OpenTreeFile(file); });
                    // Opened again in the window, the document came from the file, so it must
                    // match without the adjustments for writing.
                    QCOMPARE(Image(*window.Tree, false), actual);
                }
                break;
            }
            }
            // Questions and beeps are part of a random run; an error from any command fails it.
            for (const QString& seen : fixture.Dialogs.Seen)
                QVERIFY2(!seen.startsWith("error: "), (where + ": " + seen.toUtf8()).constData());
            // Emptied after each step, so that an error is blamed on the step that caused it and
            // the lists do not grow over the run.
            fixture.Dialogs.Seen.clear();
            fixture.Dialogs.Unscripted.clear();
        }
        qInfo("soak: %d saves read back as they were written", saves);
    }
};

QTEST_MAIN(SoakWindow)
#include "soak_window.moc"
