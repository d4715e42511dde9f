// SPDX-License-Identifier: GPL-3.0-or-later
// Times the tree commands that touch every node of a large tree, in the desktop program:
// expanding and collapsing all levels, expanding one level, sorting a long list of siblings, and
// undoing and redoing the deletion of the whole tree and the sort.
//   bench_tree_edit [NODES=100000] [ROUNDS=3]
// The expanding tree has the shape of make_large_tree's files (levels 1 to 8 below the root);
// the sorted one has NODES children of the root with random titles. Runs on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise, with settings in a temporary folder. Prints
// the best and the median in milliseconds, and the bytes the undo steps hold.
#include "app/platform/qt_dialogs.h"
#include "app/treeview/qt_view_state.h"
#include "app/window/error_guard.h"
#include "bench_support.h"
#include "settings/qx_registry.h"
#include "support/form_main_under_test.h"
#include "tree/tree.h"
#include "window_bench_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
using vornell::TTreeNode;

// Answers Yes to every question, so that the whole-tree sort runs; nothing else may ask.
class TYesDialogs : public TQtDialogs
{
public:
    // Opens no dialog, which would wait for a click in an unattended run; the text goes to stderr
    // and the program ends with status 1.
    void ShowMessage(const QString& text) override { Fail(text); }
    void ShowError(const QString& text) override { Fail(text); }
    TDialogAnswer Confirm(const QString&, TDialogButtons, TDialogIcon) override
    {
        return TDialogAnswer::Yes;
    }

private:
    static void Fail(const QString& text)
    {
        std::fprintf(stderr, "bench_tree_edit: %s\n", qPrintable(text));
        std::exit(1);
    }
};

const char* const kWords[] = { "garden", "Letter", "meeting", "River", "budget", "notes", "Travel",
    "recipe", "project", "summer", "Window", "history", "plan", "draft", "idea", "Question",
    "answer", "market", "station", "Library" };
constexpr std::uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

// The index i closes the title, so no two titles in a tree are equal even when word and number
// repeat. The word comes first, so the order in which nodes are added is not already the sorted
// one.
std::string Title(TRandom& random, long i)
{
    return std::string(kWords[random.Below(kWordCount)]) + ' '
        + std::to_string(random.Next() % 100000) + ' ' + std::to_string(i);
}

// Levels 1 to 8 below the root, mostly staying or going one deeper, as make_large_tree writes.
void BuildDeep(vornell::TTreeNodes& nodes, long count)
{
    // Starts from the default state on each call, so every round builds the same tree.
    TRandom random;
    nodes.BeginUpdate();
    TTreeNode* last = nodes.AddChild(nullptr, "root");
    int level = 1;
    for (long i = 1; i < count; ++i) {
        TTreeNode* parent = last;
        // Climbs from the node added last to the nearest ancestor above the wanted level. With the
        // last node at level 5 and level 3 wanted, it passes 5, 4 and 3 and stops at 2. When level
        // has just grown by one, the last node itself is the parent and the loop does not run.
        while (parent->Level() >= level)
            parent = parent->Parent();
        last = nodes.AddChild(parent, Title(random, i));
        // Steps 0 to 2 go one deeper, 3 to 5 go up and 6 to 9 stay. At level 8 the steps 0 to 2
        // fall through to the second branch and go up too; at level 1 nothing goes up. The way up
        // is 1 to level levels, so from 5 the result is 4 down to 0.
        const std::uint32_t step = random.Below(10);
        if (step < 3 && level < 8)
            ++level;
        else if (step < 6 && level > 1)
            level -= 1 + static_cast<int>(random.Below(static_cast<std::uint32_t>(level - 1) + 1));
        // A level of 0 would send the climb above past the root to a null parent, so it becomes 1,
        // a child of the root.
        level = std::max(level, 1);
    }
    nodes.EndUpdate();
}

void BuildFlat(vornell::TTreeNodes& nodes, long count)
{
    TRandom random;
    nodes.BeginUpdate();
    TTreeNode* root = nodes.AddChild(nullptr, "root");
    for (long i = 1; i < count; ++i)
        nodes.AddChild(root, Title(random, i));
    nodes.EndUpdate();
}

// The events that the step leaves pending, such as repaints, are handled inside the measured time,
// so work put off to the event loop counts too.
double Time(const std::function<void()>& step)
{
    const TClock::time_point start = TClock::now();
    step();
    QCoreApplication::processEvents();
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Called between the timed steps, so its cost is in no result; a step that did not take effect
// ends the run before any times are printed.
void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "bench_tree_edit: %s\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    SetUpApplication();
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // At least two nodes, so that the deepest node below is never the root and its Parent() is not
    // null.
    const long count = std::max(argc > 1 ? std::atol(argv[1]) : 100000, 2L);
    const int rounds = std::max(argc > 2 ? std::atoi(argv[2]) : 3, 1);

    TYesDialogs dialogs;
    TQXRegistry registry;
    std::vector<double> expandAll, collapseAll, expandOne, sortOne, sortAll;
    std::vector<double> deleteAll, undoDelete, redoDelete, undoSort, redoSort;
    // Overwritten in each round, so the report shows the last round's sizes.
    std::size_t deleteBytes = 0, sortBytes = 0, renameBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        TFormMainUnderTest window(dialogs, registry, {});
        QEventLoop started;
        // Connected before the window is shown, so the signal cannot be missed. The loop then
        // handles events until start-up is over, which keeps that work out of the first timed
        // step.
        QObject::connect(&window, &TFormMain::StartupFinished, &started, &QEventLoop::quit);
        window.show();
        started.exec();

        BuildDeep(window.Nodes, count);
        TTreeNode* root = window.Nodes.GetFirstNode();
        window.ViewState().Select(root);
        QCoreApplication::processEvents();
        expandAll.push_back(Time([&] { window.MenuExpandTotalSubtreeClick(); }));
        TTreeNode* deepest = root;
        for (TTreeNode* n = root; n; n = n->GetNext())
            if (n->Level() > deepest->Level())
                deepest = n;
        Check(window.ViewState().IsExpanded(deepest->Parent()), "the subtree did not expand");
        collapseAll.push_back(Time([&] { window.MenuCollapseTotalSubtreeClick(); }));
        Check(!window.ViewState().IsExpanded(deepest->Parent()), "the subtree did not collapse");
        // Needs the collapsed tree that the step before leaves; on an expanded one there would be
        // nothing to open.
        expandOne.push_back(Time([&] { window.Expandonelevel1Click(); }));

        // The root's subtree is the whole tree: its nodes move into the step and back.
        vornell::TTreeUndo& history = window.Tree->History();
        window.ViewState().Select(root);
        deleteAll.push_back(Time([&] { window.DeleteSelectedNode(TDeleteConfirm::Unasked); }));
        Check(window.Nodes.Count() == 0, "the tree was not deleted");
        deleteBytes = history.MemoryUsed();
        undoDelete.push_back(Time([&] { window.PopupTreeUndoClick(); }));
        // Compares with the old root pointer, so the undo must bring back the same node object and
        // select it, not just restore the count.
        Check(window.Nodes.Count() == std::size_t(count) && window.ViewState().Selected() == root,
            "the deletion was not undone");
        redoDelete.push_back(Time([&] { window.PopupTreeRedoClick(); }));
        Check(window.Nodes.Count() == 0, "the deletion was not redone");

        window.Tree->ClearTree();
        BuildFlat(window.Nodes, count);
        root = window.Nodes.GetFirstNode();
        window.ViewState().Select(root);
        window.ViewState().Expand(root, false);
        QCoreApplication::processEvents();
        // Remembered as a pointer, so the checks can tell sorted from unsorted by which node comes
        // first; they do not compare the rest of the order.
        TTreeNode* first = root->getFirstChild();
        sortOne.push_back(Time([&] { window.MenuSortSubtreeAlphabeticallyClick(); }));
        sortBytes = window.Tree->History().MemoryUsed();
        Check(root->getFirstChild() != first, "the sort changed nothing");
        undoSort.push_back(Time([&] { window.PopupTreeUndoClick(); }));
        Check(root->getFirstChild() == first, "the sort was not undone");
        redoSort.push_back(Time([&] { window.PopupTreeRedoClick(); }));
        Check(root->getFirstChild() != first, "the sort was not redone");
        // Drops the sort's step, so that the size read after the rename is that of the rename
        // alone.
        window.Tree->History().Clear();
        window.Tree->RenameNode(root, "renamed");
        renameBytes = window.Tree->History().MemoryUsed();
        // The redo left the children sorted. Building the list anew gives the whole-tree sort the
        // same unsorted titles that the one-level sort had.
        window.Tree->ClearTree();
        BuildFlat(window.Nodes, count);
        window.ViewState().Select(window.Nodes.GetFirstNode());
        window.ViewState().Expand(window.Nodes.GetFirstNode(), false);
        QCoreApplication::processEvents();
        sortAll.push_back(Time([&] { window.MenuSortTotalTreeClick(); }));
        window.TreeModified = false;
    }
    std::printf("%ld nodes\n", count);
    Report("expand all levels", expandAll, 22);
    Report("collapse all levels", collapseAll, 22);
    Report("expand one level", expandOne, 22);
    Report("sort one level", sortOne, 22);
    Report("sort the whole tree", sortAll, 22);
    Report("delete the tree", deleteAll, 22);
    Report("undo the deletion", undoDelete, 22);
    Report("redo the deletion", redoDelete, 22);
    Report("undo the sort", undoSort, 22);
    Report("redo the sort", redoSort, 22);
    std::printf("held by the deletion %zu bytes, %.1f a node\n", deleteBytes,
        double(deleteBytes) / double(count));
    std::printf(
        "held by the sort %zu bytes, %.1f a node\n", sortBytes, double(sortBytes) / double(count));
    std::printf("held by a rename %zu bytes\n", renameBytes);
    return 0;
}
