/*
 * Keeps the article editor, the first tab's title and the texts stored in the tree in step as the
 * selection moves, titles are edited and nodes disappear. Typed text stays in the editor until the
 * selection moves to another node or StorePendingArticle runs, and is then encoded and stored
 * under ArticleNode, the node whose article is on display. ArticleModified marks text still
 * waiting in the editor, while TreeModified marks changes not yet written to a file.
 */
#include "app/form_main.h"

#include "app/command_scope.h"
#include "app/tree_model.h"
#include "app/tree_view_state.h"
#include "tree/tree.h"

#include <QPlainTextEdit>
#include <QTabBar>

using vornell::TTreeNode;

void TFormMain::ConnectArticleActions()
{
    SelectionHandler = connect(TreeViewState.get(), &TTreeViewState::SelectionChanged, this,
        Guarded(&TFormMain::VisualTreeChange));
    connect(TreeModel.get(), &TTreeModel::TitleEdited, this,
        [this](TTreeNode* node, const QString& title) {
            RunGuarded(Dialogs, [&] { VisualTreeEdited(node, title); });
        });
    // ArticleNode must never outlive its node.
    connect(
        TreeModel.get(), &TTreeModel::NodeAboutToBeRemoved, this, &TFormMain::ForgetRemovedNodes);
    connect(TreeModel.get(), &QAbstractItemModel::modelAboutToBeReset, this,
        &TFormMain::ForgetNodesBeforeReset);
    connect(
        TreeModel.get(), &QAbstractItemModel::modelReset, this, &TFormMain::ForgetNodesAfterReset);
}

TTreeNode* TFormMain::Selected() const
{
    return TreeViewState->Selected();
}

void TFormMain::VisualTreeChange()
{
    if (!Tree)
        return;
    TTreeNode* node = Selected();
    if (!node) {
        Article->clear();
        TabsArticles->setTabText(0, QString());
        ArticleNode = nullptr;
        ShowModifiedState();
        return;
    }
    TabsArticles->setTabText(0, DocumentCodec.Decode(node->Text()));
    // The edits belong to the node that was shown, not to the one selected now.
    if (ArticleModified) {
        // Has to come before ShowArticleOf replaces the editor's text and before ArticleNode moves
        // on: with A shown and B just selected, the text goes to A.
        StoreEditorText(ArticleNode);
        TreeModified = true;
        ArticleModified = false;
    }
    {
        TWaitCursor wait;
        ShowArticleOf(node);
        ArticleNode = node;
    }
    ShowModifiedState();
}

// Both save commands call this before writing, or the file would lack what is still only in the
// editor.
void TFormMain::StorePendingArticle()
{
    if (!ArticleModified)
        return;
    StoreEditorText(ArticleNode);
    ArticleModified = false;
    TreeModified = true;
}

void TFormMain::StoreEditorText(TTreeNode* node)
{
    if (!node || !Tree)
        return;
    TDocumentCodec::TEncodedLines encoded = DocumentCodec.EncodeLines(Article->toPlainText());
    Tree->StoreArticle(node, encoded.Lines);
    NoteConversion(encoded.ConvertedToUtf8);
}

void TFormMain::ShowArticleOf(TTreeNode* node)
{
    Article->setPlainText(DocumentCodec.DecodeArticle(Tree->GetArticleText(node)));
}

void TFormMain::VisualTreeEdited(TTreeNode* node, const QString& title)
{
    // Comparing decoded text keeps an edit that ends with the same title from marking the tree as
    // modified.
    if (!node || DocumentCodec.Decode(node->Text()) == title)
        return;
    Nodes.SetText(node, EncodeTitle(title));
    TreeModified = true;
}

std::string TFormMain::EncodeTitle(const QString& title)
{
    TDocumentCodec::TEncoded encoded = DocumentCodec.Encode(title);
    NoteConversion(encoded.ConvertedToUtf8);
    return std::move(encoded.Bytes);
}

void TFormMain::NoteConversion(bool converted)
{
    if (converted)
        ShowStatus(QStringLiteral("The document now uses UTF-8"), QString());
}

void TFormMain::ForgetRemovedNodes(TTreeNode* removed)
{
    if (ArticleNode && (ArticleNode == removed || ArticleNode->HasAsParent(removed)))
        ArticleNode = nullptr;
}

void TFormMain::ForgetNodesBeforeReset()
{
    // Outside an update a reset clears the whole container.
    if (!Nodes.Updating())
        ArticleNode = nullptr;
}

// During an update ForgetNodesBeforeReset leaves ArticleNode set, so it is looked up here among
// the nodes that remain and cleared if it is not found.
void TFormMain::ForgetNodesAfterReset()
{
    if (!ArticleNode)
        return;
    // The pointer is only compared, never followed: its node may be gone.
    for (const TTreeNode* node = Nodes.GetFirstNode(); node; node = node->GetNext()) {
        if (node == ArticleNode)
            return;
    }
    ArticleNode = nullptr;
}
