// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/platform/command_scope.h"
#include "app/text/path_names.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "app/window/busy_scope.h"
#include "tree/tree.h"
#include "util/errors.h"

#include "settings/registry_string_list.h"
#include "util/file_names.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

bool TFormMain::QuerySaveChanges(const QString& question)
{
    if (Nodes.Count() == 0)
        return true;
    if (MenuSaveOnExit->isChecked()) {
        if (!CurrentFileName.isEmpty()) {
            // A failed save is not caught here: the caller's command does not go on; nor does it
            // when the user kept a file another program changed.
            return !TreeModified || ReadOnlyMode || SaveDocument();
        }
        switch (Dialogs.Confirm(question, TDialogButtons::YesNoCancel, TDialogIcon::Question)) {
        case TDialogAnswer::Yes:
            return SaveFileAs();
        case TDialogAnswer::No:
            return true;
        default:
            return false;
        }
    }
    if (!TreeModified || ReadOnlyMode)
        return true;
    switch (Dialogs.Confirm(question, TDialogButtons::YesNoCancel, TDialogIcon::Question)) {
    case TDialogAnswer::Yes: {
        // A failed Save as gives the document its old name back; the box names the file tried.
        QString tried = CurrentFileName;
        try {
            if (CurrentFileName.isEmpty())
                return SaveFileAs(&tried);
            return SaveDocument();
        } catch (const std::exception& error) {
            Dialogs.ShowMessage(QStringLiteral("can not save file: \r") + tried
                + QStringLiteral("\r\r") + ErrorText(error));
            return false;
        }
    }
    case TDialogAnswer::No:
        return true;
    default:
        return false;
    }
}

void TFormMain::MenuCloseClick()
{
    if (QuerySaveChanges(QStringLiteral("Save the current file\rbefore closing it?"))) {
        TBusyScope busy(*this, QStringLiteral("Closing"));
        DiscardRecoveryCopy();
        ArticleNode = nullptr;
        TabsArticles->setTabText(0, QString());
        Tree->ClearTree();
        Article->clear();
        RecentFiles->Add(CurrentFileName);
        RebuildReopenMenu();
        CurrentFileName.clear();
        TakeDiskIdentity({});
        setWindowTitle(QStringLiteral("QX-Vornell"));
        SetApplicationTitle(QStringLiteral("QX-Vornell"));
        // Selected, with its title open for editing.
        Tree->AddChildNode(nullptr, "<new file>", vornell::TTitleEdit::Start);
        // A new document starts with nothing to undo.
        Tree->History().Clear();
        ArticleModified = false;
        TreeModified = false;
        VisualTree->viewport()->update();
    }
    ShowModifiedState();
}

void TFormMain::MenuOpenClick()
{
    if (!QuerySaveChanges(QStringLiteral("Save the current file\rbefore opening a new one?")))
        return;
    if (!CurrentFileName.isEmpty())
        TreeOpenDialog.Directory = FileDirectory(CurrentFileName);
    TreeOpenDialog.Title = QStringLiteral("Open qx-Vornell file");
    const std::optional<QString> chosen = Dialogs.OpenFileName(TreeOpenDialog);
    if (!chosen)
        return;
    TreeOpenDialog.Directory = FileDirectory(*chosen);
    ReplaceDocument(*chosen);
}

void TFormMain::MenuReopenClick(QAction* entry)
{
    // The submenu's own item opens it; only its entries act.
    if (!entry || entry->menu())
        return;
    if (!QuerySaveChanges(QStringLiteral("Save the current file\rbefore opening a new one?")))
        return;
    const QString name = entry->data().toString();
    if (!FileExists(name)) {
        Dialogs.Beep();
        RecentFiles->Remove(name);
        RebuildReopenMenu();
        Dialogs.ShowMessage(
            QStringLiteral("File: ") + name + QStringLiteral("\rdoes not exist anymore"));
        return;
    }
    ReplaceDocument(name);
}

void TFormMain::RebuildReopenMenu()
{
    if (QMenu* reopen = ReopenMenu())
        RecentFiles->BuildMenu(*reopen);
}

void TFormMain::ReplaceDocument(const QString& path)
{
    bool opened = false;
    // After the load's status is cleared: a recovered copy holds changes the file does not have.
    TFinally showRecovered([&] {
        if (opened && TreeModified)
            ShowModifiedState();
    });
    TBusyScope busy(*this, QStringLiteral("Loading file"));
    TUpdatesHeld treeHeld(VisualTree);
    TUpdatesHeld editorHeld(Article);
    Article->clear();
    ArticleNode = nullptr;
    TabsArticles->setTabText(0, QString());
    RecentFiles->Remove(path);
    RecentFiles->Add(CurrentFileName);
    RebuildReopenMenu();
    SetReadOnlyMode(IsFileReadOnly(path));
    DiscardRecoveryCopy();
    OpenTreeFile(path);
    opened = true;
    if (!CurrentFileName.isEmpty()) {
        setWindowTitle(QStringLiteral("QX-Vornell: ") + CurrentFileName);
        SetApplicationTitle(FileBaseName(CurrentFileName) + QStringLiteral(" - Vornell"));
    }
}

void TFormMain::MenuSaveClick()
{
    SaveDocument();
}

bool TFormMain::SaveDocument()
{
    bool saved = false;
    QString versionError;
    if (CurrentFileName.isEmpty()) {
        saved = SaveFileAs();
    } else if (Nodes.Count() == 0) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There is nothing to save"));
    } else if (ConfirmSaveOverDisk()) {
        TBusyScope busy(*this, QStringLiteral("Saving file"));
        StorePendingArticle();
        NoteSaved(SaveNotebook(CurrentFileName, versionError));
        saved = true;
    }
    ShowModifiedState();
    NoteUnkeptVersion(versionError);
    return saved;
}

bool TFormMain::SaveFileAs(QString* triedName)
{
    bool result = false;
    QString versionError;
    if (Nodes.Count() == 0) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There is nothing to save"));
        ShowModifiedState();
        return false;
    }
    {
        TBusyScope busy(*this, QStringLiteral("Saving file"));
        StorePendingArticle();
        // Otherwise the dialog proposes what it proposed last.
        if (!CurrentFileName.isEmpty()) {
            TreeSaveDialog.Directory = FileDirectory(CurrentFileName);
            TreeSaveDialog.ProposedName = FileNameOf(CurrentFileName);
        }
        TreeSaveDialog.Title = QStringLiteral("Save Vornell file as...");
        if (const std::optional<QString> chosen = Dialogs.SaveFileName(TreeSaveDialog)) {
            if (triedName)
                *triedName = *chosen;
            TreeSaveDialog.Directory = FileDirectory(*chosen);
            TreeSaveDialog.ProposedName = FileNameOf(*chosen);
            // A failed save leaves the document under its old name and root title: otherwise the
            // next Save would go to the file that failed, not to the one the caption names.
            const QString oldFileName = CurrentFileName;
            vornell::TTreeNode* root = Nodes.GetFirstNode();
            const std::string oldTitle = root ? root->Text() : std::string();
            TFinally restoreName([&] {
                if (!result) {
                    CurrentFileName = oldFileName;
                    if (root && root->Text() != oldTitle)
                        Nodes.SetText(root, oldTitle);
                }
            });
            CurrentFileName = *chosen;
            const QString baseName = FileBaseName(CurrentFileName);
            if (root) {
                Nodes.SetText(root, EncodeTitle(baseName));
                ViewState().Expand(root, false);
            }
            NoteSaved(SaveNotebook(CurrentFileName, versionError));
            setWindowTitle(QStringLiteral("QX-Vornell:  ") + CurrentFileName);
            SetApplicationTitle(baseName + QStringLiteral(" - Vornell"));
            result = true;
        }
    }
    ShowModifiedState();
    NoteUnkeptVersion(versionError);
    return result;
}

void TFormMain::NoteSaved(const vornell::TFileIdentity& written)
{
    TakeDiskIdentity(written);
    TreeModified = false;
    Tree->History().MarkSaved();
    DiscardRecoveryCopy();
}

void TFormMain::MenuSaveAsClick()
{
    SaveFileAs();
}

void TFormMain::MenuBackupToClick()
{
    if (Nodes.Count() == 0) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There is nothing to backup"));
        return;
    }
    TBusyScope busy(*this, QStringLiteral("Backing up file"));
    // Backup writes the document as stored: edits still in the editor are not in it.
    const std::string name = vornell::ExtractFileName(FileSystemName(CurrentFileName));
    const std::string directory = vornell::AddTrailingBackslash(FileSystemName(BackupDir));
    std::string candidate;
    for (unsigned n = 0;; ++n) {
        candidate = directory + vornell::BackupFileName(name, n);
        if (::access(candidate.c_str(), F_OK) != 0)
            break;
    }
    TreeSaveDialog.ProposedName = QString::fromStdString(vornell::ExtractFileName(candidate));
    TreeSaveDialog.Directory = QString::fromStdString(directory);
    TreeSaveDialog.Title = QStringLiteral("Backup Vornell file to...");
    const std::optional<QString> chosen = Dialogs.SaveFileName(TreeSaveDialog);
    if (!chosen)
        return;
    BackupDir = FileDirectory(*chosen);
    SaveOwnCopy(*chosen, Nodes.GetFirstNode());
}

void TFormMain::SaveOwnCopy(const QString& path, vornell::TTreeNode* node)
{
    // Written over the notebook's own file, it is no change by another program.
    const bool ownFile = IsDiskFile(path);
    const vornell::TFileIdentity written = Tree->SaveToFile(FileSystemName(path), node);
    if (ownFile)
        TakeDiskIdentity(written);
}

void TFormMain::MenuFileImportTreeClick()
{
    if (vornell::TTreeNode* selected = RequireSelectedNode()) {
        TreeOpenDialog.Directory
            = LastImportTreeDir.isEmpty() ? FileDirectory(CurrentFileName) : LastImportTreeDir;
        TreeOpenDialog.Title = QStringLiteral("Import tree");
        if (const std::optional<QString> chosen = Dialogs.OpenFileName(TreeOpenDialog)) {
            LastImportTreeDir = FileDirectory(*chosen);
            // Said after the status is cleared, so that it stays also when the import fails.
            TFinally noteConversion(
                [this, before = Tree->Encoding] { NoteConversion(Tree->Encoding != before); });
            TBusyScope busy(*this, QStringLiteral("Importing tree"));
            TUpdatesHeld treeHeld(VisualTree);
            // What was read before a failure stays in the document, which is then changed.
            TFinally modified([this] { TreeModified = true; });
            Tree->ImportTreeFile(FileSystemName(*chosen), selected);
        }
    }
    ShowModifiedState();
}

void TFormMain::MenuFileExportSubtreeAsVornellFileClick()
{
    if (vornell::TTreeNode* selected = RequireSelectedSubtree()) {
        StorePendingArticle();
        TreeSaveDialog.Directory
            = LastExportTreeDir.isEmpty() ? FileDirectory(CurrentFileName) : LastExportTreeDir;
        TreeSaveDialog.Title = QStringLiteral("Export subtree");
        TreeSaveDialog.ProposedName = Codec().Decode(selected->Text()) + QStringLiteral(".qxt");
        if (const std::optional<QString> chosen = Dialogs.SaveFileName(TreeSaveDialog)) {
            LastExportTreeDir = FileDirectory(*chosen);
            TWaitCursor wait;
            SaveOwnCopy(*chosen, selected);
        }
    }
    ShowModifiedState();
}

void TFormMain::MenuSaveOnExitClick()
{
    if (MenuSaveOnExit->isChecked()) {
        MenuSaveOnExit->setChecked(false);
        return;
    }
    Dialogs.Beep();
    if (Dialogs.Confirm(
            QStringLiteral("Warning: all wanted and unwanted \rchanges you make to ANY "
                           "Vornell file, \rwill now be automatically saved on "
                           "\rfile-closure or exit.\r\rPress OK to accept this option."),
            TDialogButtons::OkCancel, TDialogIcon::Warning)
        == TDialogAnswer::Ok)
        MenuSaveOnExit->setChecked(true);
}

bool TFormMain::QueryEndSession(bool mayAsk)
{
    // The same question as closing the window; without leave to ask, save on exit still saves
    // a named document.
    bool goOn = true;
    RunGuarded(Dialogs, [&] {
        if (mayAsk)
            goOn = QuerySaveChanges(QStringLiteral("Save before quit?"));
        else if (MenuSaveOnExit->isChecked() && !CurrentFileName.isEmpty() && TreeModified
            && !ReadOnlyMode)
            MenuSaveClick();
    });
    if (goOn) {
        // What was not saved now was let go.
        if (mayAsk)
            DiscardRecoveryCopy();
        // Writing the settings stops the refresh tick, but the program goes on: the session
        // manager may still cancel the logout, or was only asking for a checkpoint.
        const bool ticking = TimerUI->isActive();
        RunGuarded(Dialogs, [this] { SaveSettings(); });
        if (ticking)
            TimerUI->start();
    }
    return goOn;
}

void TFormMain::SetReadOnlyMode(bool readOnly)
{
    ReadOnlyMode = readOnly;
    Article->setReadOnly(readOnly);
    for (QAction* item : DocumentCommands)
        item->setEnabled(!readOnly);
    // The Edit menu's items are copies made when the focus last moved between the panes.
    if (EditMenuSource)
        BuildEditMenu(MenuEdit, EditMenuSource);
    UpdateUndoActions();
    VisualTree->setDragEnabled(!readOnly);
    ViewState().TitlesEditable = !readOnly;
    VisualTree->setEditTriggers(
        readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::SelectedClicked);
}

bool TFormMain::ReadOnlyAllows(const QAction* item) const
{
    return !ReadOnlyMode
        || std::find(DocumentCommands.cbegin(), DocumentCommands.cend(), item)
        == DocumentCommands.cend();
}

bool TFormMain::IsFileReadOnly(const QString& path)
{
    struct stat status = {};
    if (::stat(FileSystemName(path).c_str(), &status) != 0)
        throw vornell::EVornellError("File not found");
    return !(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))
        || ::access(FileSystemName(path).c_str(), W_OK) != 0;
}
