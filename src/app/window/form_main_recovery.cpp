// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/text/path_names.h"
#include "app/text/plain_text.h"
#include "app/treeview/tree_model.h"
#include "tree/byte_sink.h"
#include "tree/recovery.h"
#include "tree/tree.h"
#include "util/file_names.h"

#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>

#include <ctime>

using vornell::TRecoveryLookup;

namespace {

QString FromBytes(const std::string& bytes)
{
    return DecodeFileName(bytes);
}

// How the offer and its messages name a document.
QString DocumentName(const std::string& absolutePath)
{
    return absolutePath.empty() ? QStringLiteral("an unsaved new notebook")
                                : DecodeFileName(absolutePath);
}

} // namespace

void TFormMain::SetUpRecovery()
{
    TimerRecovery = new QTimer(this);
    TimerRecovery->setObjectName(QStringLiteral("TimerRecovery"));
    TimerRecovery->setSingleShot(true);
    connect(TimerRecovery, &QTimer::timeout, this, &TFormMain::TimerRecoveryTimer);
    // Every change of the tree reaches the model; edits in the editor are marked as they are made.
    const auto changed = [this] { NoteTreeChanged(); };
    connect(TreeModel.get(), &QAbstractItemModel::rowsInserted, this, changed);
    connect(TreeModel.get(), &QAbstractItemModel::rowsRemoved, this, changed);
    connect(TreeModel.get(), &QAbstractItemModel::rowsMoved, this, changed);
    connect(TreeModel.get(), &QAbstractItemModel::dataChanged, this, changed);
    connect(TreeModel.get(), &QAbstractItemModel::modelReset, this, changed);
    connect(TreeModel.get(), &QAbstractItemModel::layoutChanged, this, changed);
    RecoveryWriter = std::make_unique<vornell::TRecoveryWriter>([this](const std::string& error) {
        // From the writer's thread: the status bar belongs to the window's.
        const QString text = QStringLiteral("Recovery copy not written: ") + FromBytes(error);
        QMetaObject::invokeMethod(
            this, [this, text] { SetStatusText(text, QString()); }, Qt::QueuedConnection);
    });
}

void TFormMain::NoteDocumentChanged()
{
    FindDocumentChanged();
    if (RecoverySnapshot) {
        // The copy under way holds the document as it was when it began.
        RecoveryChangedSince = true;
        return;
    }
    // The first change after a copy starts the wait; later ones join it.
    if (TimerRecovery && !TimerRecovery->isActive())
        TimerRecovery->start(RecoveryIntervalMs);
}

void TFormMain::NoteTreeChanged()
{
    // The copy under way has passed nodes that may be gone now: it starts again.
    if (RecoverySnapshot) {
        RecoverySnapshot.reset();
        TimerRecovery->start(0);
    }
    NoteDocumentChanged();
}

void TFormMain::TimerRecoveryTimer()
{
    if (!Tree || !RecoveryWriter || HandlersDetached || CloseInProgress)
        return;
    // A command that lets events run is in the middle of changing the document.
    if (CommandDepth > 0) {
        TimerRecovery->start(50);
        return;
    }
    try {
        if (!RecoverySnapshot)
            StartRecoveryCopy();
        if (RecoverySnapshot && ContinueRecoveryCopy(RecoveryPartBytes))
            TimerRecovery->start(0);
    } catch (const std::exception& error) {
        RecoverySnapshot.reset();
        SetStatusText(QStringLiteral("Recovery copy not written: ") + ErrorText(error), QString());
    }
}

void TFormMain::WriteRecoveryCopy()
{
    RecoverySnapshot.reset();
    StartRecoveryCopy();
    while (RecoverySnapshot && ContinueRecoveryCopy(SIZE_MAX)) { }
}

void TFormMain::StartRecoveryCopy()
{
    vornell::TTreeNode* root = Nodes.GetFirstNode();
    if (ReadOnlyMode || !root || !(TreeModified || ArticleModified))
        return;
    auto snapshot = std::make_unique<vornell::TRecoverySnapshot>();
    // The edits still in the editor go into the copy as a save would store them, without being
    // stored: the binding keeps its state.
    if (ArticleModified && ArticleNode) {
        const QString text = Article->Text();
        if (text != DocumentCodec.DecodeArticle(Tree->GetArticleText(ArticleNode))) {
            TDocumentCodec::TEncodedLines encoded = DocumentCodec.EncodeLines(text);
            NoteConversion(encoded.ConvertedToUtf8);
            snapshot->PendingText = vornell::JoinLines(encoded.Lines);
            snapshot->Pending = { ArticleNode, snapshot->PendingText };
        }
    }
    snapshot->Top = root;
    snapshot->Next = root;
    snapshot->Encoding = Tree->Encoding;
    // Room for all of it: a buffer that grew on the way would be copied in one long pause.
    std::int64_t nodes = 0;
    std::int64_t characters = 0;
    Tree->CountSubtree(root, nodes, characters);
    snapshot->Copy.Bytes.reserve(
        static_cast<std::size_t>(characters + 64 * nodes) + snapshot->PendingText.size());
    vornell::TRecoveryRecord& record = snapshot->Record;
    if (!CurrentFileName.isEmpty())
        record.Path = FileSystemName(AbsoluteFilePath(CurrentFileName));
    record.Time = static_cast<std::int64_t>(std::time(nullptr));
    record.Encoding = Tree->Encoding;
    record.Process = vornell::ThisProcess();
    snapshot->Stem = vornell::RecoveryStem(record.Path);
    RecoveryChangedSince = false;
    RecoverySnapshot = std::move(snapshot);
}

bool TFormMain::ContinueRecoveryCopy(std::size_t budget)
{
    vornell::TRecoverySnapshot& snapshot = *RecoverySnapshot;
    // A move to UTF-8 since the copy began would mix two encodings in it.
    if (Tree->Encoding != snapshot.Encoding) {
        RecoverySnapshot.reset();
        return true;
    }
    snapshot.Next = Tree->WriteTreeFilePart(
        snapshot.Copy, snapshot.Top, snapshot.Next, snapshot.Pending, budget);
    if (snapshot.Next)
        return true;
    // Save as may have given the document another name since the last copy.
    if (!RecoveryStem.empty() && RecoveryStem != snapshot.Stem)
        RecoveryWriter->Remove(vornell::RecoveryDirectory(), RecoveryStem);
    const bool takeOver = RecoveryStem == snapshot.Stem;
    RecoveryStem = snapshot.Stem;
    RecoveryWriter->Write(vornell::RecoveryDirectory(), snapshot.Stem,
        std::move(snapshot.Copy.Bytes), vornell::FormatRecord(snapshot.Record), takeOver);
    RecoverySnapshot.reset();
    if (RecoveryChangedSince) {
        RecoveryChangedSince = false;
        TimerRecovery->start(RecoveryIntervalMs);
    }
    return false;
}

void TFormMain::DiscardRecoveryCopy()
{
    RecoverySnapshot.reset();
    if (TimerRecovery)
        TimerRecovery->stop();
    if (RecoveryStem.empty() || !RecoveryWriter)
        return;
    RecoveryWriter->Remove(vornell::RecoveryDirectory(), RecoveryStem);
    RecoveryStem.clear();
}

void TFormMain::FinishRecovery()
{
    DiscardRecoveryCopy();
    // Joins the writer's thread once it has done what it was given.
    RecoveryWriter.reset();
}

bool TFormMain::OfferRecoveryCopy(const std::string& absolutePath, vornell::TRecoveryCopy& copy)
{
    const std::string dir = vornell::RecoveryDirectory();
    const TRecoveryLookup found = vornell::FindRecoveryCopy(dir, absolutePath, copy);
    if (found == TRecoveryLookup::Damaged) {
        SetRecoveryCopyAside(absolutePath, copy.Stem, QString());
        return false;
    }
    if (found != TRecoveryLookup::Found)
        return false;
    const QString question = QStringLiteral("Vornell did not close normally. Recover the changes "
                                            "made to ")
        + DocumentName(absolutePath) + QStringLiteral(" at ")
        + QString::fromStdString(vornell::FormatRecoveryTime(copy.Record.Time))
        + QStringLiteral("?");
    if (Dialogs.Confirm(question, TDialogButtons::YesNo, TDialogIcon::Question)
        == TDialogAnswer::Yes)
        return true;
    try {
        vornell::RemoveRecoveryFiles(dir, copy.Stem);
    } catch (const std::exception& error) {
        SetStatusText(QStringLiteral("Recovery copy not removed: ") + ErrorText(error), QString());
    }
    return false;
}

void TFormMain::SetRecoveryCopyAside(
    const std::string& absolutePath, const std::string& stem, const QString& why)
{
    const QString reason
        = why.isEmpty() ? QString() : QStringLiteral(" (") + why + QStringLiteral(")");
    try {
        const std::string kept = vornell::SetRecoveryCopyAside(vornell::RecoveryDirectory(), stem);
        Dialogs.ShowMessage(QStringLiteral("The recovery copy of ") + DocumentName(absolutePath)
            + QStringLiteral(" could not be read") + reason + QStringLiteral(". It is kept as ")
            + FromBytes(kept));
    } catch (const std::exception& error) {
        Dialogs.ShowMessage(QStringLiteral("The recovery copy of ") + DocumentName(absolutePath)
            + QStringLiteral(" could not be read") + reason
            + QStringLiteral(" and could not be set aside: ") + ErrorText(error));
    }
}

bool TFormMain::LoadRecoveryCopy(
    const std::string& absolutePath, const vornell::TRecoveryCopy& copy)
{
    try {
        Tree->LoadFromFile(copy.CopyPath, nullptr);
    } catch (const std::exception& error) {
        Tree->ClearTree();
        ArticleNode = nullptr;
        SetRecoveryCopyAside(absolutePath, copy.Stem, ErrorText(error));
        return false;
    }
    // The copy may read as another encoding than the document had (a Windows-1252 notebook
    // whose text happens to be valid UTF-8); the record knows.
    if (Tree->Encoding != copy.Record.Encoding) {
        Tree->Encoding = copy.Record.Encoding;
        ArticleNode = nullptr;
    }
    if (vornell::TTreeNode* root = Nodes.GetFirstNode())
        Nodes.SetText(root,
            absolutePath.empty() ? copy.RootTitle
                                 : vornell::TitleFromFileName(absolutePath, Tree->Encoding));
    // This window keeps the copy from now on, until the document is saved or its changes go.
    RecoveryStem = copy.Stem;
    // What was recovered is no step to undo, nor the state of any file.
    Tree->History().Clear();
    Tree->History().NoteUnrecordedChange();
    return true;
}

bool TFormMain::LoadTreeOrRecoveryCopy(const QString& path, vornell::TFileIdentity& identity)
{
    const std::string file = FileSystemName(path);
    vornell::TRecoveryCopy copy;
    // A read-only document cannot be saved: its copy waits for a time it can be.
    const std::string absolute = FileSystemName(AbsoluteFilePath(path));
    const bool recovered
        = !ReadOnlyMode && OfferRecoveryCopy(absolute, copy) && LoadRecoveryCopy(absolute, copy);
    if (!recovered) {
        identity = Tree->LoadFromFile(file, nullptr);
    } else {
        // The copy's changes are made to the file as it is now.
        try {
            identity = vornell::IdentityOnDisk(file, {}, Tree->FileCalls).value_or(identity);
        } catch (const std::exception&) {
            identity = {};
        }
    }
    // Reading a document is no change of it.
    RecoverySnapshot.reset();
    TimerRecovery->stop();
    return recovered;
}

void TFormMain::OfferUnnamedRecovery()
{
    vornell::TRecoveryCopy copy;
    if (ReadOnlyMode || Nodes.Count() > 0 || !OfferRecoveryCopy(std::string(), copy))
        return;
    ArticleNode = nullptr;
    if (!LoadRecoveryCopy(std::string(), copy))
        return;
    CurrentFileName.clear();
    setWindowTitle(QStringLiteral("QX-Vornell"));
    SetApplicationTitle(QStringLiteral("QX-Vornell"));
    if (vornell::TTreeNode* selected = Selected()) {
        TabsArticles->setTabText(0, CaptionText(DocumentCodec.Decode(selected->Text())));
        if (selected != ArticleNode)
            ShowArticleOf(selected);
    }
    ArticleModified = false;
    TreeModified = true;
    ShowModifiedState();
}
