// The notebook's file on disk: changes made to it by other programs.
#include "app/window/form_main.h"

#include "app/text/path_names.h"
#include "app/treeview/qt_view_state.h"
#include "app/window/busy_scope.h"
#include "tree/tree.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>

#include <sys/stat.h>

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
    try {
        const vornell::TFileIdentity known[] = { DiskIdentity, DiskStateTold };
        disk = vornell::IdentityOnDisk(FileSystemName(CurrentFileName), known, Tree->FileCalls);
    } catch (const std::exception&) {
        // It cannot be looked at just now; the next look tells.
        return;
    }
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

bool TFormMain::ConfirmSaveOverDisk()
{
    if (!DiskIdentity.Known())
        return true;
    std::optional<vornell::TFileIdentity> disk;
    try {
        disk = vornell::IdentityOnDisk(
            FileSystemName(CurrentFileName), { &DiskIdentity, 1 }, Tree->FileCalls);
    } catch (const std::exception&) {
        // What cannot be read cannot be compared; the save reports what stands in its way.
        return true;
    }
    if (!disk || disk->SameBytes(DiskIdentity))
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
    DiscardRecoveryCopy();
    {
        TBusyScope busy(*this, QStringLiteral("Loading file"));
        Article->clear();
        ArticleNode = nullptr;
        TabsArticles->setTabText(0, QString());
        SetReadOnlyMode(IsFileReadOnly(path));
        OpenTreeFile(path);
    }
    setWindowTitle(caption);
    if (selected)
        if (vornell::TTreeNode* again = Tree->FindNodeByPath(nullptr, selectedPath))
            ViewState().Select(again);
}

bool TFormMain::IsDiskFile(const QString& path) const
{
    struct stat given = {};
    struct stat own = {};
    return !CurrentFileName.isEmpty() && ::stat(FileSystemName(path).c_str(), &given) == 0
        && ::stat(FileSystemName(CurrentFileName).c_str(), &own) == 0 && given.st_dev == own.st_dev
        && given.st_ino == own.st_ino;
}
