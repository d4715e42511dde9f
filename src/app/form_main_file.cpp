/*
 * Saves the notebook, asks about unsaved changes before a command goes on, and switches read-only
 * mode. QuerySaveChanges returns true when its caller may continue; it leaves the saving to
 * MenuSaveClick, which writes to the current file, or to SaveFileAs, which asks for a name first.
 * Both move pending editor text into the tree before writing and clear TreeModified only after
 * SaveToFile returns, so a save that throws leaves the changes marked.
 */
#include "app/form_main.h"

#include "app/command_scope.h"
#include "app/path_names.h"
#include "app/tree_view_state.h"
#include "app/visual_tree.h"
#include "tree/errors.h"
#include "tree/tree.h"

#include <QFileInfo>
#include <QPlainTextEdit>

bool TFormMain::QuerySaveChanges(const QString& question)
{
    if (Nodes.Count() == 0)
        return true;
    if (MenuSaveOnExit->isChecked()) {
        // With this option on, a notebook that has a file is saved without a question; only one
        // without a name still brings up the dialog.
        if (!CurrentFileName.isEmpty()) {
            // A failed save is not caught here: the caller's command does not go on.
            if (TreeModified && !ReadOnlyMode)
                MenuSaveClick();
            return true;
        }
        switch (Dialogs.Confirm(question, TDialogButtons::YesNoCancel, TDialogIcon::Question)) {
        case TDialogAnswer::Yes:
            // Cancelling the file dialog gives false, which holds the caller back just as Cancel
            // does.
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
    case TDialogAnswer::Yes:
        // Here a failed save is shown to the user and becomes false, so the caller stops without
        // seeing the exception.
        try {
            if (CurrentFileName.isEmpty())
                return SaveFileAs();
            MenuSaveClick();
            return true;
        } catch (const std::exception& error) {
            Dialogs.ShowMessage(QStringLiteral("can not save file: \r") + CurrentFileName
                + QStringLiteral("\r\r") + ErrorText(error));
            return false;
        }
    case TDialogAnswer::No:
        return true;
    default:
        return false;
    }
}

void TFormMain::MenuSaveClick()
{
    if (CurrentFileName.isEmpty()) {
        SaveFileAs();
    } else if (Nodes.Count() == 0) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There is nothing to save"));
    } else {
        TWaitCursor wait;
        // Runs at the end of this block, also when saving throws, and so before ShowModifiedState
        // sets the final status text.
        TFinally clearStatus([this] { ShowStatus(QString(), QString()); });
        ShowStatus(QStringLiteral("Saving file"), QString());
        StorePendingArticle();
        Tree->SaveToFile(FileSystemName(CurrentFileName), Nodes.GetFirstNode());
        TreeModified = false;
    }
    ShowModifiedState();
}

bool TFormMain::SaveFileAs()
{
    bool result = false;
    if (Nodes.Count() == 0) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There is nothing to save"));
        ShowModifiedState();
        return false;
    }
    {
        TWaitCursor wait;
        TFinally clearStatus([this] { ShowStatus(QString(), QString()); });
        ShowStatus(QStringLiteral("Saving file"), QString());
        StorePendingArticle();
        // Otherwise the dialog proposes what it proposed last.
        if (!CurrentFileName.isEmpty()) {
            TreeSaveDialog.Directory = FileDirectory(CurrentFileName);
            TreeSaveDialog.ProposedName = FileNameOf(CurrentFileName);
        }
        TreeSaveDialog.Title = QStringLiteral("Save Vornell file as...");
        if (const std::optional<QString> chosen = Dialogs.SaveFileName(TreeSaveDialog)) {
            TreeSaveDialog.Directory = FileDirectory(*chosen);
            TreeSaveDialog.ProposedName = FileNameOf(*chosen);
            CurrentFileName = *chosen;
            const QString baseName = FileBaseName(CurrentFileName);
            if (vornell::TTreeNode* root = Nodes.GetFirstNode()) {
                // The root takes the file's base name, so "/home/a/notes.qxt" titles it "notes".
                // This precedes SaveToFile so that the new title is in the written file.
                Nodes.SetText(root, EncodeTitle(baseName));
                ViewState().Expand(root, false);
            }
            Tree->SaveToFile(FileSystemName(CurrentFileName), Nodes.GetFirstNode());
            setWindowTitle(QStringLiteral("QX-Vornell:  ") + CurrentFileName);
            SetApplicationTitle(baseName + QStringLiteral(" - Vornell"));
            result = true;
            TreeModified = false;
        }
    }
    ShowModifiedState();
    return result;
}

void TFormMain::SetReadOnlyMode(bool readOnly)
{
    // QuerySaveChanges reads this flag too: for a notebook with a file name it neither saves nor
    // asks while the flag is set.
    ReadOnlyMode = readOnly;
    Article->setReadOnly(readOnly);
    UpdateArticleActions();
    ViewState().TitlesEditable = !readOnly;
    VisualTree->setEditTriggers(
        readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::SelectedClicked);
}

// The counterpart of the read-only attribute: none of the write permission bits is set.
bool TFormMain::IsFileReadOnly(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw vornell::EVornellError("File not found");
    // One write bit is enough to count as writable, whoever it belongs to: mode 0444 is read-only,
    // 0464 is not.
    return !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}
