// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/platform/command_scope.h"
#include "app/text/path_names.h"
#include "app/treeview/qt_view_state.h"
#include "app/window/busy_scope.h"
#include "tree/text_files.h"
#include "tree/tree.h"

using vornell::TTreeNode;

namespace {

// How the open file's directory is proposed: with a trailing slash, or as it is.
enum class TDirectoryEnd { Slash, AsIs };

// Where a dialog opens: the remembered directory, else the open file's.
QString StartDirectory(
    const QString& remembered, const QString& currentFile, TDirectoryEnd end = TDirectoryEnd::Slash)
{
    // A remembered directory is returned unchanged, whatever ending was asked for. If both names
    // are empty, the result is empty too.
    if (!remembered.isEmpty() || currentFile.isEmpty())
        return remembered;
    const QString dir = FileDirectory(currentFile);
    // A directory "/home/notes" becomes "/home/notes/" with Slash and stays as it is with AsIs.
    // The root "/" already ends in a slash and gets no second one.
    if (end == TDirectoryEnd::Slash && !dir.endsWith(QLatin1Char('/')))
        return dir + QLatin1Char('/');
    return dir;
}

// The save dialog of an export, proposing the node's title with the export's ending.
TFileDialogRequest ExportRequest(const QString& title, const QString& filter,
    const QString& extension, const QString& directory, const QString& proposedName)
{
    TFileDialogRequest request;
    request.Title = title;
    request.Filter = filter;
    request.DefaultExtension = extension;
    request.Directory = directory;
    request.ProposedName = proposedName;
    // The export commands do not look for an existing file themselves, so the question is left to
    // the dialog.
    request.ConfirmOverwrite = true;
    return request;
}

const QString kTextFilter = QStringLiteral("text files|*.txt|all files|*.*");

} // namespace

void TFormMain::csvfile1Click()
{
    TTreeNode* node = RequireSelectedNode();
    if (!node)
        return;
    TFileDialogRequest request;
    request.Directory = StartDirectory(LastImportTreeDir, CurrentFileName);
    request.Filter = QStringLiteral("Comma separated file|*.csv|All files|*.*");
    request.Title = QStringLiteral("Import comma separated file");
    if (const std::optional<QString> chosen = Dialogs.OpenFileName(request)) {
        // Remembered before the import starts, so the next dialog opens here even if this import
        // fails.
        LastImportTreeDir = FileDirectory(*chosen);
        // Said after the status is cleared, so that it stays also when the import fails.
        TFinally noteConversion(
            [this, before = Tree->Encoding] { NoteConversion(Tree->Encoding != before); });
        // Scopes end in reverse order: first the node update, then the busy state, then the
        // conversion note declared above. Moving this line above the note would reverse the last
        // two.
        TBusyScope busy(*this, QStringLiteral("Importing comma separated file"));
        vornell::TNodesUpdate update(Nodes);
        // The import may change the tree's encoding; the note compares it with the value captured
        // before this call.
        Tree->ImportCommaSeparated(FileSystemName(*chosen), node);
        TreeModified = true;
    }
    // Reached after a cancelled dialog as well.
    ShowModifiedState();
}

void TFormMain::MenuFileImportArticleClick()
{
    // The check for a writable article is made here, since ImportTextIntoArticle itself looks only
    // for a selected node.
    if (!ArticleWritable())
        return;
    ImportTextIntoArticle();
}

void TFormMain::ImportTextIntoArticle()
{
    // Offered only while a node is selected, with the editor enabled.
    if (!Selected())
        return;
    TFileDialogRequest request;
    request.Directory = StartDirectory(LastImportTextDir, CurrentFileName);
    request.DefaultExtension = QStringLiteral("txt");
    request.Filter = kTextFilter;
    request.Title = QStringLiteral("Import article");
    if (const std::optional<QString> chosen = Dialogs.OpenFileName(request)) {
        LastImportTextDir = FileDirectory(*chosen);
        // Reading the file can change the encoding of the whole tree, so the old value is kept for
        // the comparison after it.
        const vornell::TTextEncoding before = Tree->Encoding;
        const std::string text = Tree->ReadTextFile(FileSystemName(*chosen));
        NoteConversion(Tree->Encoding != before);
        // Painting is held back during the insertion. The guard on the next line turns it on again
        // even when an exception leaves the block.
        Article->setUpdatesEnabled(false);
        TFinally resume([this] { Article->setUpdatesEnabled(true); });
        MarkArticleModified();
        Article->InsertText(DocumentCodec.Decode(text));
    }
    ShowModifiedState();
}

void TFormMain::Nodes1Click()
{
    // This call has several early exits, such as a cancelled dialog, and VisualTreeChange follows
    // after each of them.
    ImportTextFilesAsNodes();
    VisualTreeChange();
}

void TFormMain::ImportTextFilesAsNodes()
{
    // All the files and the selection of the first are one step.
    vornell::TUndoStep step(Tree->History(), "Import text files");
    TFileDialogRequest request;
    request.Directory = StartDirectory(LastImportTextDir, CurrentFileName);
    // Taken once before the dialog and used as the target node for all the chosen files.
    TTreeNode* node = Selected();
    if (!node)
        return;
    request.DefaultExtension = QStringLiteral("txt");
    request.Filter = kTextFilter;
    request.Title = QStringLiteral("Import textfiles automatically as articles/nodes");
    const std::optional<QStringList> chosen = Dialogs.OpenFileNames(request);
    if (!chosen)
        return;
    // Keeps the first node that an import returns. For files a, b and c that is normally the node
    // of a, which is then selected and opened for renaming.
    TTreeNode* first = nullptr;
    // Stands outside the loop so that a single note covers all the files. It runs when the
    // function is left, after ShowModifiedState or when an import throws.
    TFinally noteConversion(
        [this, before = Tree->Encoding] { NoteConversion(Tree->Encoding != before); });
    for (const QString& file : *chosen) {
        TTreeNode* added = Tree->ImportTextFileAsNode(FileSystemName(file), node);
        if (!first)
            first = added;
        // Set after each file rather than after the loop: if the third import throws, the two
        // nodes already added still count as a change.
        TreeModified = true;
    }
    // Stays null if the list of files was empty, and then the selection does not move.
    if (first) {
        ViewState().Select(first);
        ViewState().StartTitleEdit(first);
    }
    ShowModifiedState();
}

void TFormMain::MenuFileExportArticleAsTextFileClick()
{
    TTreeNode* node = Selected();
    // Offered only while a node is selected: the proposed name is its title.
    if (!node)
        return;
    // Done before the title is read for the proposed name and before the dialog opens.
    StorePendingArticle();
    // The title is stored in the document's encoding and has to be decoded for the dialog: "Plan"
    // is proposed as "Plan.txt".
    const TFileDialogRequest request = ExportRequest(QStringLiteral("Export article to text file"),
        QStringLiteral("text files|*.txt"), QStringLiteral("txt"),
        StartDirectory(LastExportTextDir, CurrentFileName, TDirectoryEnd::AsIs),
        DocumentCodec.Decode(node->Text()) + QStringLiteral(".txt"));
    if (const std::optional<QString> chosen = Dialogs.SaveFileName(request)) {
        LastExportTextDir = FileDirectory(*chosen);
        // The text comes from the editor, not from the tree. Encoding it may report a conversion
        // to UTF-8, which is noted before the file is written.
        TDocumentCodec::TEncodedLines encoded = DocumentCodec.EncodeLines(Article->Text());
        NoteConversion(encoded.ConvertedToUtf8);
        vornell::WriteTextFile(
            vornell::JoinLines(encoded.Lines), FileSystemName(*chosen), Tree->FileCalls);
    }
    ShowModifiedState();
}

void TFormMain::MenuFileExportSubtreeAsTextFileClick()
{
    TTreeNode* node = RequireSelectedSubtree();
    // The window state is refreshed on this exit too, unlike in the article exports, which simply
    // return.
    if (!node) {
        ShowModifiedState();
        return;
    }
    // ExportSubtree reads the tree and not the editor, so text still being edited would be absent
    // from the file without this step.
    StorePendingArticle();
    const TFileDialogRequest request = ExportRequest(QStringLiteral("Export subtree as text"),
        QStringLiteral("text files|*.txt"), QStringLiteral("txt"),
        StartDirectory(LastExportTextDir, CurrentFileName),
        DocumentCodec.Decode(node->Text()) + QStringLiteral(".text"));
    if (const std::optional<QString> chosen = Dialogs.SaveFileName(request)) {
        // Set before writing, so a failed export still moves the next dialog to this directory.
        LastExportTextDir = FileDirectory(*chosen);
        TWaitCursor wait;
        Tree->ExportSubtree(FileSystemName(*chosen), node, vornell::TExportKind::TextLayout);
    }
    ShowModifiedState();
}

void TFormMain::AsHTMLfile1Click()
{
    TTreeNode* node = Selected();
    // Offered only while a node is selected: the page is titled by it.
    if (!node)
        return;
    StorePendingArticle();
    const TFileDialogRequest request = ExportRequest(QStringLiteral("Export article to HTML"),
        QStringLiteral("html|*.html|htm|*.htm"), QStringLiteral("html"),
        StartDirectory(LastExportHtmlDir, CurrentFileName, TDirectoryEnd::AsIs),
        DocumentCodec.Decode(node->Text()) + QStringLiteral(".html"));
    if (const std::optional<QString> chosen = Dialogs.SaveFileName(request)) {
        LastExportHtmlDir = FileDirectory(*chosen);
        // Taken from the editor as one block of bytes, because the line ends are rewritten below.
        TDocumentCodec::TEncoded encoded = DocumentCodec.Encode(Article->Text());
        NoteConversion(encoded.ConvertedToUtf8);
        // The editor's lines with CR LF between them.
        std::string text;
        // A sixteenth is added for the extra CR characters: 1600 bytes reserve 1700, enough for
        // 100 line breaks. This is only an estimate, and the string grows if there are more.
        text.reserve(encoded.Bytes.size() + encoded.Bytes.size() / 16);
        // "a\nb" becomes "a\r\nb", four bytes instead of three. This relies on the editor's text
        // having bare LF line ends, as a CR already present would be doubled.
        for (const char c : encoded.Bytes) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
        // Title and text are passed as encoded bytes, not as decoded strings, together with the
        // tree's encoding.
        vornell::WriteTextFile(vornell::ArticleHtmlPage(node->Text(), text, Tree->Encoding),
            FileSystemName(*chosen), Tree->FileCalls);
    }
    ShowModifiedState();
}

void TFormMain::MenuExportSubtreeHTMLClick()
{
    TTreeNode* node = RequireSelectedSubtree();
    if (!node) {
        ShowModifiedState();
        return;
    }
    // As in the plain text export, the subtree is written from the tree, so the editor's text has
    // to be there first.
    StorePendingArticle();
    const TFileDialogRequest request = ExportRequest(QStringLiteral("Export subtree to HTML"),
        QStringLiteral("html|*.html|htm|*.htm"), QStringLiteral("html"),
        StartDirectory(LastExportHtmlDir, CurrentFileName, TDirectoryEnd::AsIs),
        DocumentCodec.Decode(node->Text()) + QStringLiteral(".html"));
    if (const std::optional<QString> chosen = Dialogs.SaveFileName(request)) {
        LastExportHtmlDir = FileDirectory(*chosen);
        Tree->ExportSubtree(FileSystemName(*chosen), node, vornell::TExportKind::HtmlPage);
    }
    ShowModifiedState();
}

void TFormMain::Statistics1Click()
{
    TTreeNode* node = Selected();
    if (!node)
        return;
    // Both counters start at zero and are filled in by CountSubtree.
    std::int64_t nodes = 0;
    std::int64_t characters = 0;
    {
        // The block ends the wait cursor before the message box opens.
        TWaitCursor wait;
        Tree->CountSubtree(node, nodes, characters);
    }
    // The message is put together around the undecoded title, so it is decoded as a whole.
    Dialogs.ShowMessage(
        DocumentCodec.Decode(vornell::SubtreeStatisticsText(node->Text(), nodes, characters)));
}
