// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt model adapter over the node container, checked by QAbstractItemModelTester for every
// kind of change the container announces.
#include "app/text/document_codec.h"
#include "app/treeview/tree_model.h"
#include "tree/detached_view.h"
#include "tree/tree.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <set>
#include <vector>

using vornell::TTreeNode;
using vornell::TTreeNodes;

using TChange = std::function<void(TTreeNodes&)>;
// Changes small trees in a node container and checks that the Qt model over it shows the result
// and announces it with the right signal. The data-driven test applies one change per row to
// A(B(D),C), then compares the outline, the signals sent and the persistent indexes. A further
// test runs undoable steps through TTree, and two short ones cover title changes and edits made
// through the model. Where a model tester is used, it is attached before the tree is filled, so
// the set-up is checked as well. The metatype declaration lets a test data column carry a TChange.
Q_DECLARE_METATYPE(TChange)

namespace {

// "A(B(D),C)": titles with their children in brackets, as the model presents them.
QString Outline(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // Goes through the model's public interface alone, so it shows what a view would see and not
    // what the container holds. An invalid parent stands for the top level.
    QStringList items;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString item = index.data().toString();
        if (model.rowCount(index) > 0)
            item += QLatin1Char('(') + Outline(model, index) + QLatin1Char(')');
        items << item;
    }
    return items.join(QLatin1Char(','));
}

TTreeNode* Find(const TTreeNodes& nodes, const std::string& title)
{
    // Walks in document order and returns the first match, so titles must be unique within a test
    // tree for the result to be clear.
    for (TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        if (node->Text() == title)
            return node;
    }
    return nullptr;
}

} // namespace

class TestTreeModel : public QObject
{
    Q_OBJECT

private slots:
    // The expected outlines start from A(B(D),C), which changes() builds before it applies the
    // row's change.
    void changes_data()
    {
        QTest::addColumn<TChange>("change");
        QTest::addColumn<QString>("expected");
        // The one signal that must announce the change (none when nothing changes).
        QTest::addColumn<QString>("announcedBy");
        // Returns a function instead of a node: the tree does not exist yet when this table is
        // filled, so the title is looked up when the change runs.
        const auto at
            = [](const char* title) { return [title](TTreeNodes& n) { return Find(n, title); }; };
        // Reverses the set-up's ascending order, so that a sort really has to move B and C.
        const auto descending
            = [](const TTreeNode& a, const TTreeNode& b) { return a.Text() > b.Text(); };
        QTest::newRow("append a child")
            << TChange([=](TTreeNodes& n) { n.AddChild(at("B")(n), "E"); }) << "A(B(D,E),C)"
            << "rowsInserted";
        // C has no children yet, so this covers rows appearing below a parent that had none.
        QTest::newRow("first child of a leaf")
            << TChange([=](TTreeNodes& n) { n.AddChildFirst(at("C")(n), "E"); }) << "A(B(D),C(E))"
            << "rowsInserted";
        QTest::newRow("second top-level node")
            << TChange([](TTreeNodes& n) { n.AddChild(nullptr, "Z"); }) << "A(B(D),C),Z"
            << "rowsInserted";
        QTest::newRow("insert before the first child")
            << TChange([=](TTreeNodes& n) { n.Insert(at("B")(n), "E"); }) << "A(E,B(D),C)"
            << "rowsInserted";
        QTest::newRow("remove a leaf")
            << TChange([=](TTreeNodes& n) { n.Delete(at("D")(n)); }) << "A(B,C)"
            << "rowsRemoved";
        QTest::newRow("remove a branch")
            << TChange([=](TTreeNodes& n) { n.Delete(at("B")(n)); }) << "A(C)"
            << "rowsRemoved";
        // B passes C and takes D along. Qt counts the target row as it was before the move, so
        // going from row 0 to behind row 1 means destination 2, not 1.
        QTest::newRow("move down among siblings")
            << TChange([=](TTreeNodes& n) { n.MoveTo(at("B")(n), at("C")(n), vornell::naAdd); })
            << "A(C,B(D))"
            << "rowsMoved";
        // The same outline reached the other way: C goes from row 1 to row 0, where the target row
        // needs no such adjustment.
        QTest::newRow("move up among siblings")
            << TChange([=](TTreeNodes& n) { n.MoveTo(at("C")(n), at("B")(n), vornell::naInsert); })
            << "A(C,B(D))"
            << "rowsMoved";
        // B already stands right before C. Qt's beginMoveRows refuses a move onto its own place,
        // so no signal may be sent.
        QTest::newRow("move onto its own place changes nothing")
            << TChange([=](TTreeNodes& n) { n.MoveTo(at("B")(n), at("C")(n), vornell::naInsert); })
            << "A(B(D),C)"
            << "";
        // B loses its only child and C gets its first, so both ends of the move change between
        // leaf and branch.
        QTest::newRow("move to another parent") << TChange([=](TTreeNodes& n) {
            n.MoveTo(at("D")(n), at("C")(n), vornell::naAddChild);
        }) << "A(B,C(D))"
                                                << "rowsMoved";
        // A is a top-level node, so adding next to it puts D at the end of the top level.
        QTest::newRow("move to the top level")
            << TChange([=](TTreeNodes& n) { n.MoveTo(at("D")(n), at("A")(n), vornell::naAdd); })
            << "A(B,C),D"
            << "rowsMoved";
        // D lies below B, so the move would make B its own ancestor. The tree must stay as it was,
        // without a signal.
        QTest::newRow("move into its own subtree is refused") << TChange([=](TTreeNodes& n) {
            n.MoveTo(at("B")(n), at("D")(n), vornell::naAddChild);
        }) << "A(B(D),C)"
                                                              << "";
        // Takes two siblings starting with B, thus B and C, to index 1 of the top level. Both
        // travel in one announcement.
        QTest::newRow("move a run of siblings to the top level")
            << TChange([=](TTreeNodes& n) { n.MoveRange(at("B")(n), 2, nullptr, 1); }) << "A,B(D),C"
            << "rowsMoved";
        QTest::newRow("sort one level as a layout change of its parent")
            << TChange([=](TTreeNodes& n) {
                   n.SortChildren(at("A")(n), descending, vornell::TSortDepth::OneLevel);
               })
            << "A(C,B(D))"
            << "layoutChanged";
        // The null parent starts at the top level, and sorting several levels must still give a
        // single layoutChanged.
        QTest::newRow("sort as a layout change") << TChange([=](TTreeNodes& n) {
            n.SortChildren(nullptr, descending, vornell::TSortDepth::AllLevels);
        }) << "A(C,B(D))"
                                                 << "layoutChanged";
        QTest::newRow("title change")
            << TChange([=](TTreeNodes& n) { n.SetText(at("D")(n), "D2"); }) << "A(B(D2),C)"
            << "dataChanged";
        // Three changes between BeginUpdate and EndUpdate must not be announced one by one.
        // Deleting B takes D along, which leaves C with its new child E, and Z at the top level.
        QTest::newRow("changes inside an update as one reset") << TChange([=](TTreeNodes& n) {
            n.BeginUpdate();
            n.AddChild(at("C")(n), "E");
            n.Delete(at("B")(n));
            n.AddChild(nullptr, "Z");
            n.EndUpdate();
        }) << "A(C(E)),Z"
                                                               << "modelReset";
        QTest::newRow("clear") << TChange([](TTreeNodes& n) { n.Clear(); }) << ""
                               << "modelReset";
    }

    void changes()
    {
        QFETCH(TChange, change);
        QFETCH(QString, expected);
        QFETCH(QString, announcedBy);
        // The declaration order matters: the model refers to the container and the codec, so it
        // has to be destroyed before them.
        TTreeNodes nodes;
        TDocumentCodec codec;
        TTreeModel model(nodes, codec);
        // In this mode the tester turns any breach of the model rules into a failure of the
        // running test.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A real view reacts to the signals as well, so an announcement that misleads it can show
        // up here.
        QTreeView view;
        view.setModel(&model);
        TTreeNode* a = nodes.AddChild(nullptr, "A");
        // The inner call returns B, and D goes below it.
        nodes.AddChild(nodes.AddChild(a, "B"), "D");
        nodes.AddChild(a, "C");
        view.expandAll();
        QCOMPARE(Outline(model), QStringLiteral("A(B(D),C)"));
        // Persistent indexes, as views and selections keep them, must follow their nodes.
        std::vector<std::pair<const TTreeNode*, QPersistentModelIndex>> followed;
        // Taken before the change. The node pointers serve as keys only, since the change may
        // delete what they point to.
        for (const TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
            followed.emplace_back(node, model.IndexOf(node));
        QStringList announced;
        // Gives a slot without parameters; Qt lets it drop the signal's arguments, so one recorder
        // fits six different signals.
        const auto note = [&announced](const char* name) {
            return [&announced, name] { announced << QString::fromLatin1(name); };
        };
        // Connected only now, so that the insertions of the set-up are not recorded.
        connect(&model, &QAbstractItemModel::rowsInserted, this, note("rowsInserted"));
        connect(&model, &QAbstractItemModel::rowsRemoved, this, note("rowsRemoved"));
        connect(&model, &QAbstractItemModel::rowsMoved, this, note("rowsMoved"));
        connect(&model, &QAbstractItemModel::layoutChanged, this, note("layoutChanged"));
        connect(&model, &QAbstractItemModel::dataChanged, this, note("dataChanged"));
        connect(&model, &QAbstractItemModel::modelReset, this, note("modelReset"));

        change(nodes);

        QCOMPARE(Outline(model), expected);
        // Compares the whole list, so an additional signal or a repeated one fails as much as a
        // missing one.
        QCOMPARE(announced, announcedBy.isEmpty() ? QStringList() : QStringList { announcedBy });
        // Collects the nodes still in the tree, so that a pointer from followed is passed to
        // IndexOf only if its node exists.
        std::set<const TTreeNode*> alive;
        for (const TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
            alive.insert(node);
        for (const auto& [node, index] : followed) {
            // A reset invalidates persistent indexes even for nodes that survive it: in the update
            // row A is still there, but its old index must be invalid. Otherwise a surviving
            // node's index must have moved with it.
            if (alive.count(node) > 0 && announcedBy != QLatin1String("modelReset"))
                QCOMPARE(QModelIndex(index), model.IndexOf(node));
            else
                QVERIFY(!index.isValid());
        }
    }

    // Undo and redo announce their changes as any other change is announced, also for nodes they
    // take out of the tree and put back alive; the tester checks every announcement.
    void undoAndRedoAreAnnouncedAsChanges()
    {
        TTreeNodes nodes;
        TDocumentCodec codec;
        TTreeModel model(nodes, codec);
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTreeView view;
        view.setModel(&model);
        vornell::TDetachedView state;
        // The tree works on the container the model listens to, so its undoable commands reach the
        // model like direct changes.
        vornell::TTree tree(nodes, state);
        TTreeNode* a = nodes.AddChild(nullptr, "A");
        TTreeNode* b = nodes.AddChild(a, "B");
        nodes.AddChild(b, "D");
        TTreeNode* c = nodes.AddChild(a, "C");
        view.expandAll();
        const auto descending
            = [](const TTreeNode& x, const TTreeNode& y) { return x.Text() > y.Text(); };
        // Each step starts from A(B(D),C), because the loop ends with an undo. b and c are used
        // again after b was deleted and restored, which works only if undo brings back the same
        // node object.
        const struct
        {
            const char* What;
            std::function<void()> Step;
            QString After;
        } steps[] = {
            { "delete a branch", [&] { tree.DeleteNode(b); }, "A(C)" },
            { "insert", [&] { tree.AddChildNode(c, "E", vornell::TTitleEdit::None); },
                "A(B(D),C(E))" },
            { "move into another parent", [&] { tree.MoveNodeRight(c); }, "A(B(D,C))" },
            { "sort every level",
                [&] { tree.SortChildren(nullptr, descending, vornell::TSortDepth::AllLevels); },
                "A(C,B(D))" },
            { "rename", [&] { tree.RenameNode(b, "F"); }, "A(F(D),C)" },
        };
        for (const auto& step : steps) {
            // Taken from the model before the step, so the undo is compared with what was really
            // shown.
            const QString before = Outline(model);
            step.Step();
            QVERIFY2(Outline(model) == step.After, step.What);
            tree.History().Undo();
            QVERIFY2(Outline(model) == before, step.What);
            // Redo is checked after an undo has put nodes back, so it has to work on the restored
            // tree.
            tree.History().Redo();
            QVERIFY2(Outline(model) == step.After, step.What);
            // Returns to the starting tree, on which the next step's expected outline depends.
            tree.History().Undo();
        }
        QCOMPARE(Outline(model), QStringLiteral("A(B(D),C)"));
    }

    void titleChangeNamesItsRoles()
    {
        TTreeNodes nodes;
        TDocumentCodec codec;
        TTreeModel model(nodes, codec);
        TTreeNode* a = nodes.AddChild(nullptr, "A");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        nodes.SetText(a, "B");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), model.IndexOf(a));
        // Naming the roles lets a view skip work for others. The comparison is by order too:
        // display role first, then edit role.
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>({ Qt::DisplayRole, Qt::EditRole }));
    }

    void editedTitleGoesToTheWindow()
    {
        TTreeNodes nodes;
        TDocumentCodec codec;
        TTreeModel model(nodes, codec);
        TTreeNode* a = nodes.AddChild(nullptr, "A");
        QSignalSpy edited(&model, &TTreeModel::TitleEdited);
        // setData must report success although the model stores nothing itself; it only passes the
        // text on by signal.
        QVERIFY(model.setData(model.IndexOf(a), QStringLiteral("Caf\u00e9")));
        QCOMPARE(edited.count(), 1);
        // The second signal argument is the new title as Unicode text, not yet in the document's
        // encoding.
        QCOMPARE(edited[0][1].toString(), QStringLiteral("Caf\u00e9"));
        // The title changes only when the window stores it.
        QCOMPARE(a->Text(), std::string("A"));
    }
};

// Creates the application object that the tree views above need before any widget is made.
QTEST_MAIN(TestTreeModel)
#include "tst_tree_model.moc"
