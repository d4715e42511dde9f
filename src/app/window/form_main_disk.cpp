// SPDX-License-Identifier: GPL-3.0-or-later
// The notebook's file on disk: changes made to it by other programs, and its earlier versions.
#include "app/window/form_main.h"

#include "app/text/path_names.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "app/window/busy_scope.h"
#include "tree/tree.h"
#include "tree/versions.h"
#include "util/file_names.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>

void TFormMain::SetUpDiskWatch()
{
    DiskWatch = new QFileSystemWatcher(this);
    DiskWatch->setObjectName(QStringLiteral("DiskWatch"));
    // A file replaced by a rename shows in its folder; one written in place, in the file.
    connect(DiskWatch, &QFileSystemWatcher::fileChanged, this, &TFormMain::ScheduleDiskCheck);
    connect(DiskWatch, &QFileSystemWatcher::directoryChanged, this, &TFormMain::ScheduleDiskCheck);
    TimerDiskCheck = new QTimer(this);
    TimerDiskCheck->setObjectName(QStringLiteral("TimerDiskCheck"));
    TimerDiskCheck->setSingleShot(true);
    connect(TimerDiskCheck, &QTimer::timeout, this, &TFormMain::TimerDiskCheckTimer);
}

void TFormMain::TakeDiskIdentity(const vornell::TFileIdentity& identity)
{
    DiskIdentity = identity;
    DiskChangeTold = TDiskChange::None;
    DiskStateTold = {};
    WatchDiskFile();
}

void TFormMain::WatchDiskFile()
{
    if (!DiskWatch)
        return;
    const QStringList watched = DiskWatch->files() + DiskWatch->directories();
    if (!watched.isEmpty())
        DiskWatch->removePaths(watched);
    if (CurrentFileName.isEmpty() || !DiskIdentity.Known() || HandlersDetached)
        return;
    // Watched anew each time: a watch stays with the file it was set on, which a rename by
    // another program (or a save of this one) has replaced.
    const QString path = AbsoluteFilePath(CurrentFileName);
    DiskWatch->addPath(FileDirectory(path));
    if (FileExists(path))
        DiskWatch->addPath(path);
}

void TFormMain::ScheduleDiskCheck()
{
    // Writers change a file in several steps: the look comes once they have settled.
    TimerDiskCheck->start(DiskCheckDelayMs);
}

void TFormMain::TimerDiskCheckTimer()
{
    if (!Tree || HandlersDetached || CloseInProgress)
        return;
    if (CommandDepth > 0) {
        DiskCheckDeferred = true;
        return;
    }
    // A box or menu of someone else's is open: the question waits for it to go.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        TimerDiskCheck->start(DiskCheckDelayMs);
        return;
    }
    RunCommand([this] { CheckFileOnDisk(); });
}

void TFormMain::CheckFileOnDisk()
{
    TFinally checked([this] { emit DiskFileChecked(); });
    if (CurrentFileName.isEmpty() || !DiskIdentity.Known())
        return;
    std::optional<vornell::TFileIdentity> disk;
    // It cannot be looked at just now; the next look tells.
    if (!LookAtDiskFile(disk))
        return;
    WatchDiskFile();
    if (disk && disk->SameBytes(DiskIdentity)) {
        // Touched, or written anew with the same bytes: no change.
        DiskIdentity = *disk;
        DiskChangeTold = TDiskChange::None;
        return;
    }
    const TDiskChange change = disk ? TDiskChange::Changed : TDiskChange::Removed;
    if (change == DiskChangeTold && (!disk || disk->SameBytes(DiskStateTold)))
        return;
    DiskChangeTold = change;
    DiskStateTold = disk.value_or(vornell::TFileIdentity());
    if (change == TDiskChange::Removed) {
        // A read-only document is not saved: it has nothing to write again.
        if (!ReadOnlyMode)
            Dialogs.ShowMessage(CurrentFileName
                + QStringLiteral(" was removed or renamed by another program. The notebook stays "
                                 "open; Save writes it again."));
        return;
    }
    const bool modified = !ReadOnlyMode && (TreeModified || ArticleModified);
    const QString question = CurrentFileName
        + (modified ? QStringLiteral(
               " was changed by another program. Reload it and lose your changes?")
                    : QStringLiteral(" was changed by another program. Reload it?"));
    if (Dialogs.Confirm(question, TDialogButtons::YesNo, TDialogIcon::Question)
        == TDialogAnswer::Yes)
        ReloadFromDisk();
}

bool TFormMain::LookAtDiskFile(std::optional<vornell::TFileIdentity>& disk) const
{
    try {
        const vornell::TFileIdentity known[] = { DiskIdentity, DiskStateTold };
        disk = vornell::IdentityOnDisk(FileSystemName(CurrentFileName), known, Tree->FileCalls);
        return true;
    } catch (const std::exception&) {
        disk.reset();
        return false;
    }
}

bool TFormMain::ConfirmSaveOverDisk()
{
    if (!DiskIdentity.Known())
        return true;
    // What cannot be read cannot be compared; the save reports what stands in its way.
    std::optional<vornell::TFileIdentity> disk;
    if (!LookAtDiskFile(disk) || !disk || disk->SameBytes(DiskIdentity))
        return true;
    // This question tells the change: the watch's next look does not ask about it again.
    DiskChangeTold = TDiskChange::Changed;
    DiskStateTold = *disk;
    return Dialogs.Confirm(CurrentFileName
                   + QStringLiteral(" was changed by another program since Vornell read it. Save "
                                    "over it?"),
               TDialogButtons::YesNo, TDialogIcon::Warning)
        == TDialogAnswer::Yes;
}

void TFormMain::ReloadFromDisk()
{
    const vornell::TTreeNode* selected = Selected();
    const std::string selectedPath = selected ? Tree->GetNodePath(selected) : std::string();
    const QString caption = windowTitle();
    const QString path = CurrentFileName;
    // A file gone again in the meantime fails here, before anything is replaced.
    const bool readOnly = IsFileReadOnly(path);
    DiscardRecoveryCopy();
    {
        TBusyScope busy(*this, QStringLiteral("Loading file"));
        Article->clear();
        ArticleNode = nullptr;
        TabsArticles->setTabText(0, QString());
        SetReadOnlyMode(readOnly);
        OpenTreeFile(path);
    }
    setWindowTitle(caption);
    if (selected)
        if (vornell::TTreeNode* again = Tree->FindNodeByPath(nullptr, selectedPath))
            ViewState().Select(again);
}

bool TFormMain::IsDiskFile(const QString& path) const
{
    return !CurrentFileName.isEmpty()
        && vornell::IsSameFile(FileSystemName(path), FileSystemName(CurrentFileName));
}

vornell::TFileIdentity TFormMain::SaveNotebook(const QString& path, QString& versionError)
{
    const std::string file = FileSystemName(path);
    if (!Item("MenuKeepVersions").isChecked())
        return Tree->SaveToFile(file, Nodes.GetFirstNode());
    const vornell::TVersionedSave saved = vornell::SaveKeepingVersion(
        *Tree, file, Nodes.GetFirstNode(), vornell::VersionsDirectory(), vornell::NowNs());
    versionError = QString::fromStdString(saved.VersionError);
    return saved.Written;
}

void TFormMain::NoteUnkeptVersion(const QString& versionError)
{
    if (!versionError.isEmpty())
        SetStatusText(QStringLiteral("Earlier version not kept: ") + versionError, QString());
}

void TFormMain::MenuKeepVersionsClick()
{
    QAction& item = Item("MenuKeepVersions");
    item.setChecked(!item.isChecked());
}

void TFormMain::MenuEarlierVersionsClick()
{
    if (CurrentFileName.isEmpty()) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There are no earlier versions of this notebook"));
        return;
    }
    // Asked first: a save keeps a version and thins the others, the one to be chosen among them.
    if (!QuerySaveChanges(QStringLiteral("Save the current file\rbefore opening a new one?")))
        return;
    std::vector<vornell::TVersion> versions;
    {
        TBusyScope busy(*this, QStringLiteral("Reading earlier versions"));
        versions = vornell::ListVersions(
            vornell::VersionFolder(vornell::VersionsDirectory(), FileSystemName(CurrentFileName)),
            true);
    }
    if (versions.empty()) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There are no earlier versions of ") + CurrentFileName);
        return;
    }
    QList<TVersionRow> rows;
    for (const vornell::TVersion& version : versions)
        rows << TVersionRow { QString::fromStdString(vornell::FormatVersionTime(version.TimeNs)),
            QLocale().formattedDataSize(version.Size),
            version.Nodes < 0 ? QStringLiteral("?") : QString::number(version.Nodes) };
    const std::optional<TVersionChoice> choice
        = Dialogs.ChooseVersion(QStringLiteral("Earlier versions of ") + CurrentFileName, rows);
    if (!choice || choice->Row < 0 || choice->Row >= rows.size())
        return;
    const std::string& path = versions[static_cast<std::size_t>(choice->Row)].Path;
    if (choice->Action == TVersionAction::Open)
        OpenVersion(path, rows[choice->Row].Time);
    else
        RestoreVersion(path);
}

void TFormMain::LoadVersion(const std::string& path)
{
    // Read once in full first: a version that cannot be read replaces nothing.
    Tree->CountFileNodes(path);
    TUpdatesHeld treeHeld(VisualTree);
    TUpdatesHeld editorHeld(Article);
    DiscardRecoveryCopy();
    Article->clear();
    ArticleNode = nullptr;
    TabsArticles->setTabText(0, QString());
    Tree->ClearTree();
    try {
        Tree->LoadFromFile(path, nullptr);
    } catch (const std::exception&) {
        // What was read is not the notebook: Save must not write it over the file.
        CurrentFileName.clear();
        TakeDiskIdentity({});
        setWindowTitle(ApplicationTitle());
        throw;
    }
    if (vornell::TTreeNode* root = Nodes.GetFirstNode())
        Nodes.SetText(
            root, vornell::TitleFromFileName(FileSystemName(CurrentFileName), Tree->Encoding));
}

void TFormMain::OpenVersion(const std::string& path, const QString& time)
{
    {
        TBusyScope busy(*this, QStringLiteral("Loading file"));
        LoadVersion(path);
    }
    // A version is looked at, not changed: no watch, no save, no recovery copy.
    TakeDiskIdentity({});
    SetReadOnlyMode(true);
    TreeModified = false;
    setWindowTitle(QStringLiteral("QX-Vornell:  ") + CurrentFileName
        + QStringLiteral(" (earlier version of ") + time + QStringLiteral(")"));
    ShowOpenedDocument();
}

void TFormMain::RestoreVersion(const std::string& path)
{
    {
        TBusyScope busy(*this, QStringLiteral("Loading file"));
        LoadVersion(path);
    }
    // The restored document replaces the file as it is now when it is saved, which keeps that
    // as a version in turn.
    std::optional<vornell::TFileIdentity> disk;
    LookAtDiskFile(disk);
    TakeDiskIdentity(disk.value_or(vornell::TFileIdentity()));
    SetReadOnlyMode(disk && IsFileReadOnly(CurrentFileName));
    TreeModified = true;
    // Not the state of any save: no undo or redo shows it unmodified.
    Tree->History().NoteUnrecordedChange();
    setWindowTitle(QStringLiteral("QX-Vornell:  ") + CurrentFileName);
    ShowOpenedDocument();
}
