// SPDX-License-Identifier: GPL-3.0-or-later
// The tree view under the main window: selection and the article binding, expanding, resets of
// bulk changes, and very deep trees.
#include "app/platform/command_scope.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

using vornell::TTreeNode;

namespace {

// Drives a real main window and checks what tree, article editor and tab show after selections,
// deletions, bulk updates and encoding changes. The garden document is written once, the settings
// are reset before each case, and a case that needs a window makes its own and waits for Start
// before it touches the nodes. Node finds a node by its path from the top; lower-case paths also
// match titles such as "Tulips". Stored articles end their lines with "\r\n", while the editor's
// text uses "\n", so expected values differ by side.
TTreeNode* Node(TFormMainUnderTest& window, const char* path)
{
    return window.Tree->FindNodeByPath(nullptr, path);
}

} // namespace

class TestTreeView : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This slot hides the base class's, so it must call it. It comes first because it checks
        // the folder that the next line writes to.
        TIsolatedSettingsTest::initTestCase();
        Garden = WriteFile(Files.filePath("garden.qxt"), Fixture("garden.qxt"));
    }

    void init() { ResetSettings(); }

    void selectingBindsTheArticle()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        TTreeNode* tulips = Node(window, "garden/tulips");
        window.ViewState().Select(tulips);
        QCOMPARE(window.ArticleNode, tulips);
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("Plant in October\nBuy bulbs\n"));
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("Tulips"));

        // Pending edits go to the node that was shown, not to the one selected next.
        window.Article->setPlainText(QStringLiteral("Plant in November"));
        // Marks the editor's text as waiting to be stored; the next selection decides where it
        // goes.
        window.ArticleModified = true;
        TTreeNode* pruning = Node(window, "garden/roses/pruning");
        window.ViewState().Select(pruning);
        // The stored article gains the line end that the text typed into the editor lacked.
        QCOMPARE(window.Tree->GetArticleText(tulips), std::string("Plant in November\r\n"));
        QCOMPARE(window.Tree->GetArticleText(pruning), std::string("March\r\n"));
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("March\n"));
        // The pending mark passes from the article to the tree: the edit is stored in the node,
        // but the document is not saved.
        QVERIFY(!window.ArticleModified);
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        // Selecting a collapsed node's child opens the way to it.
        QVERIFY(window.ViewState().IsExpanded(Node(window, "garden/roses")));

        // Selecting nothing must unbind the article, or later edits would still go to the old
        // node.
        window.ViewState().Select(nullptr);
        QCOMPARE(window.ArticleNode, nullptr);
        QCOMPARE(window.Article->toPlainText(), QString());
        QCOMPARE(window.TabsArticles->tabText(0), QString());
    }

    void removingTheShownNodeDropsItsEdits()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.ViewState().Select(Node(window, "garden/roses/pruning"));
        window.Article->setPlainText(QStringLiteral("edits of a node about to go"));
        window.ArticleModified = true;

        // Deletes the parent of the shown node, so the shown node goes only as part of its branch.
        window.Tree->DeleteNode(Node(window, "garden/roses"));

        // The view moves on to a neighbour, which is bound without taking the edits.
        TTreeNode* tulips = Node(window, "garden/tulips");
        QCOMPARE(window.ViewState().Selected(), tulips);
        QCOMPARE(window.ArticleNode, tulips);
        // Had the pending edits been stored while the selection moved, they would have replaced
        // this text.
        QCOMPARE(
            window.Tree->GetArticleText(tulips), std::string("Plant in October\r\nBuy bulbs\r\n"));
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("Plant in October\nBuy bulbs\n"));
        QCOMPARE(TreeOutline(window.Nodes), QStringLiteral("0 garden|1 Tulips"));
    }

    void updateResetKeepsViewState()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        TTreeNode* roses = Node(window, "garden/roses");
        TTreeNode* pruning = Node(window, "garden/roses/pruning");
        // Also opens roses, which gives the reset below an expanded node to keep.
        window.ViewState().Select(pruning);
        // Made after the first selection, so it counts only the changes that the import causes.
        QSignalSpy rebound(&window.ViewState(), &TTreeViewState::SelectionChanged);

        // An import adds a whole file under a node inside one update.
        window.Tree->LoadFromFile(Garden.toStdString(), Node(window, "garden/tulips"));

        QVERIFY(window.ViewState().IsExpanded(roses));
        QVERIFY(window.ViewState().IsExpanded(Node(window, "garden/tulips")));
        // The import moves the selection to the top node of the added file, which is why tulips
        // had to be opened.
        QCOMPARE(window.ViewState().Selected(), Node(window, "garden/tulips/garden"));
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("Plan for spring\n"));
        // One change in all, although the import both resets the model and selects another node.
        QCOMPARE(rebound.count(), 1);

        // The selection survives a reset quietly; it goes with its node when that is removed.
        window.ViewState().Select(pruning);
        // Forgets the signal of the selection just made, so that the count of 0 below concerns the
        // reset alone.
        rebound.clear();
        window.Nodes.BeginUpdate();
        window.Nodes.AddChild(roses, "Feeding");
        window.Nodes.EndUpdate();
        QCOMPARE(window.ViewState().Selected(), pruning);
        QCOMPARE(rebound.count(), 0);
        // A node made in the same update may take the deleted node's memory; it must not
        // inherit the selection.
        window.Nodes.BeginUpdate();
        window.Nodes.Delete(pruning);
        TTreeNode* fresh = window.Nodes.AddChild(roses, "Fresh");
        window.Nodes.EndUpdate();
        // Unlike Tree->DeleteNode above, deleting in the container during an update moves the
        // selection to no neighbour.
        QCOMPARE(window.ViewState().Selected(), nullptr);
        QVERIFY(!window.ViewState().IsExpanded(fresh));
        window.ViewState().Select(Node(window, "garden/roses/feeding"));
        window.Nodes.BeginUpdate();
        // The selected node, Feeding, goes indirectly here, as a child of the deleted roses.
        window.Nodes.Delete(roses);
        window.Nodes.EndUpdate();
        QCOMPARE(window.ViewState().Selected(), nullptr);
        QCOMPARE(window.ArticleNode, nullptr);
        QCOMPARE(window.Article->toPlainText(), QString());
    }

    void selectingInsideAnOpenUpdate()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.Nodes.BeginUpdate();
        TTreeNode* added = window.Nodes.AddChild(window.Nodes.GetFirstNode(), "Added");
        // The node is new and the update still open, so the selection has to be held until the
        // model has been reset.
        window.ViewState().Select(added);
        // The article side must follow at once, before EndUpdate.
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("Added"));
        window.Nodes.AddChild(added, "Below");
        window.Nodes.EndUpdate();
        QCOMPARE(window.ViewState().Selected(), added);
        QCOMPARE(window.ArticleNode, added);
        // The widget keeps a current index of its own, so it is compared separately from the view
        // state's selection.
        QCOMPARE(window.VisualTree->currentIndex(), window.Model().IndexOf(added));
    }

    // A hold on redrawing inside another one, or on a control whose parent is held, gives the
    // redrawing back only when the outermost hold ends.
    void heldRedrawingComesBackOnce()
    {
        QWidget parent;
        auto* child = new QWidget(&parent);
        {
            TUpdatesHeld outer(child);
            {
                TUpdatesHeld inner(child);
            }
            // The inner hold has ended, but the outer one must still keep redrawing off.
            QVERIFY(!child->updatesEnabled());
        }
        QVERIFY(child->updatesEnabled());
        {
            // Qt switches updates off for the children as well, so the child's own hold finds them
            // already off and must not switch them on when it ends.
            TUpdatesHeld parentHeld(&parent);
            {
                TUpdatesHeld childHeld(child);
            }
            QVERIFY(!child->updatesEnabled());
        }
        QVERIFY(parent.updatesEnabled());
        QVERIFY(child->updatesEnabled());
    }

    void deepChainExpandsCollapsesAndClears()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // A million levels would exhaust the stack if an operation recursed once per level, so
        // this case demands loops for expanding, selecting, collapsing and clearing.
        constexpr int kLevels = 1'000'000;
        // One update spares a separate announcement for each of the million insertions.
        window.Nodes.BeginUpdate();
        TTreeNode* root = window.Nodes.AddChild(nullptr, "root");
        TTreeNode* deepest = root;
        // Starts at 1 because root is level 0, so the chain has exactly kLevels nodes and the
        // deepest is at level 999,999.
        for (int level = 1; level < kLevels; ++level)
            deepest = window.Nodes.AddChild(deepest, "n");
        window.Nodes.EndUpdate();

        window.ViewState().Expand(root, true);
        QCoreApplication::processEvents();
        QVERIFY(window.ViewState().IsExpanded(root));
        // Expanding must stop somewhere short of the bottom; the parent of the last node stays
        // closed.
        QVERIFY(!window.ViewState().IsExpanded(deepest->Parent()));
        // Reaches the last node although part of the way to it is still closed.
        window.ViewState().Select(deepest);
        QCOMPARE(window.ArticleNode, deepest);
        QCoreApplication::processEvents();
        window.ViewState().Collapse(root, true);
        QVERIFY(!window.ViewState().IsExpanded(root));
        window.Tree->ClearTree();
        // Lets work queued for the old tree run before the checks, so that leftovers referring to
        // removed nodes would show up here.
        QCoreApplication::processEvents();
        QCOMPARE(window.Nodes.Count(), std::size_t(0));
        QCOMPARE(window.ArticleNode, nullptr);
    }

    void windows1252DocumentShowsItsCharacters()
    {
        const QString path = WriteFile(Files.filePath("cp1252.qxt"), Fixture("cp1252.qxt"));
        TWindowFixture fixture({ path });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
        // The euro sign, the quotation mark and the Y with diaeresis are bytes 0x80, 0x93 and
        // 0x9F, where Windows-1252 differs from Latin-1. Byte 0x81 has no character assigned and
        // must come through as U+0081 instead of being lost.
        QCOMPARE(window.Article->toPlainText(),
            QStringLiteral("R\u00e9sum\u00e9 \u20ac \u201c \u0178 \u0081\n"));
        TTreeNode* child = window.Nodes.GetFirstNode()->getFirstChild();
        QCOMPARE(window.Model().IndexOf(child).data().toString(),
            QStringLiteral("M\u00fcller Caf\u00e9"));

        // A title the encoding can hold stays in it; one it cannot moves the document to UTF-8.
        window.Model().setData(window.Model().IndexOf(child), QStringLiteral("Caf\u00e9 \u00a9"));
        QCOMPARE(child->Text(), std::string("Caf\xe9 \xa9"));
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
        window.Model().setData(window.Model().IndexOf(child), QStringLiteral("\u65e5\u672c"));
        // Windows-1252 has no Japanese characters, so this one title changes the encoding of the
        // whole document.
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Utf8);
        QCOMPARE(child->Text(), std::string("\u65e5\u672c"));
        // Articles have to be converted along with the titles, or their old bytes would be read as
        // UTF-8. The unassigned 0x81 must survive this step too.
        QCOMPARE(window.Tree->GetArticleText(window.Nodes.GetFirstNode()),
            std::string("R\u00e9sum\u00e9 \u20ac \u201c \u0178 \u0081\r\n"));
        QVERIFY(window.TreeModified);
    }

private:
    // Path of the shared document. It lies in the Files folder, so it goes away with the test
    // object.
    QString Garden;
};

QTEST_MAIN(TestTreeView)
#include "tst_tree_view.moc"
