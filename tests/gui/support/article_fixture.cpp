// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_fixture.h"

#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QTest>

// Puts a tree file into a scratch folder, opens it in a window and offers shortcuts for finding,
// clicking and editing. The folder is a base listed before TWindowFixture, so it exists when the
// path is built. Start must succeed before the helpers use the window's contents.
TArticleFixture::TArticleFixture(const QByteArray& document, const QString& name)
    : TWindowFixture({ Folder.filePath(name) })
    , Path(Folder.filePath(name))
{
    // The window reads its start-up file only once it runs.
    WriteFile(Path, document);
}

bool TArticleFixture::Start()
{
    if (!TWindowFixture::Start())
        return false;
    // A widget has focus only while its window is active, so activation comes first.
    Window->activateWindow();
    if (!QTest::qWaitForWindowActive(Window.get()))
        return false;
    Window->Article->setFocus();
    return Window->Article->hasFocus();
}

vornell::TTreeNode* TArticleFixture::Node(const QString& path) const
{
    // With duplicate paths the first node in tree order wins.
    for (vornell::TTreeNode* node = Window->Nodes.GetFirstNode(); node; node = node->GetNext()) {
        if (Window->Codec().Decode(Window->Tree->GetNodePath(node)) == path)
            return node;
    }
    return nullptr;
}

QByteArray TArticleFixture::Stored(const vornell::TTreeNode* node) const
{
    return QByteArray::fromStdString(std::string(Window->Tree->GetArticleText(node)));
}

void TArticleFixture::ClickNode(vornell::TTreeNode* node) const
{
    TVisualTree& tree = *Window->VisualTree;
    const QRect row = tree.visualRect(Window->Model().IndexOf(node));
    // visualRect uses viewport coordinates, so the click goes there.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row.center());
}

void TArticleFixture::SetArticle(const QString& text, int start, int length) const
{
    TArticleEditor& article = *Window->Article;
    article.ShowText(text);
    if (start >= 0)
        article.Select(start, start + length);
}
