// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui_test_support.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vornell {
class TTreeNode;
}

struct TScratchFolder
{
    QTemporaryDir Folder;
};

// A main window with a tree file open, active, so that focus moves reach the article binding.
class TArticleFixture : private TScratchFolder, public TWindowFixture
{
public:
    // Opens a file of these bytes, named name.
    explicit TArticleFixture(
        const QByteArray& document, const QString& name = QStringLiteral("garden.qxt"));

    // Starts the window, activates it and gives the editor the focus.
    bool Start();
    TFormMainUnderTest& Form() const { return *Window; }
    QString FilePath() const { return Path; }

    // The node whose path of titles is path ("garden/Roses"); none when there is none.
    vornell::TTreeNode* Node(const QString& path) const;
    QByteArray Stored(const vornell::TTreeNode* node) const;
    // A click on node's row, as the user selects it: the tree takes the focus.
    void ClickNode(vornell::TTreeNode* node) const;
    // The editor's text with a selection of length characters from start (none for -1).
    void SetArticle(const QString& text, int start = -1, int length = 0) const;

private:
    QString Path;
};

#ifdef VORNELL_FIXTURES
// One window on garden.qxt for all the cases of a test, started on first use: for cases that each
// set up what they look at.
class TSharedArticleWindow
{
public:
    TFormMainUnderTest& Form()
    {
        if (!Window) {
            Window = std::make_unique<TArticleFixture>(Fixture("garden.qxt"));
            if (!Window->Start())
                qFatal("the window did not start");
        }
        return Window->Form();
    }
    void Close() { Window.reset(); }

private:
    std::unique_ptr<TArticleFixture> Window;
};
#endif
