// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/find/find_panel.h"

#include "app/find/find_host.h"
#include "app/find/find_result_delegate.h"
#include "app/find/find_results_model.h"
#include "app/platform/command_scope.h"
#include "tree/tree.h"
#include "util/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using vornell::TFindField;
using vornell::TNodeMatch;
using vornell::TTreeNode;

namespace {

// A batch starts small, so that the first rows come soon, and doubles up to this.
constexpr std::size_t kFirstBatchBytes = 64 * 1024;
constexpr std::size_t kLargestBatchBytes = 4 * 1024 * 1024;
// Nodes with little or no text hardly add bytes, so the byte limit alone would let one batch take
// in a huge number of them.
constexpr std::size_t kBatchNodes = 20000;
// Batches handed over and not yet searched; memory for them stays small.
constexpr std::size_t kBatchesAhead = 4;
// How long one slice of handing over may keep the window from its events.
constexpr qint64 kSliceMs = 8;
// A path longer than this shows its end.
constexpr qsizetype kPathChars = 200;

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsF3(const QKeyEvent& key)
{
    // The keypad flag is masked out, so it does not matter which part of the keyboard the key is
    // on. Ctrl+F3 and Alt+F3 are not taken.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return key.key() == Qt::Key_F3
        && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
}

bool IsEnter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The fingerprints a search takes of what it searches; a field not searched counts as empty.
std::pair<std::uint64_t, std::uint64_t> Fingerprints(
    const vornell::TTree& tree, const TTreeNode* node, const vornell::TFindPattern& pattern)
{
    // Leaving out a field that is not searched means an edit there does not make CurrentMatch
    // search the node again: with "Titles" chosen, a changed article gives the same pair.
    return { vornell::TextFingerprint(pattern.SearchesTitles() ? node->Text() : std::string_view()),
        vornell::TextFingerprint(
            pattern.SearchesArticles() ? tree.GetArticleText(node) : std::string_view()) };
}

} // namespace

TFindPanel::TFindPanel(
    std::unique_ptr<IFindHost> host, QAction* replace, QAction* replaceAll, QWidget* parent)
    : QWidget(parent)
    , OwnHost(std::move(host))
    , Host(*OwnHost)
    , ReplaceAction(replace)
    , ReplaceAllAction(replaceAll)
{
    setObjectName(QStringLiteral("FindPanel"));
    const auto named = [](QWidget* widget, const char* objectName, const QString& accessible) {
        widget->setObjectName(QLatin1String(objectName));
        widget->setAccessibleName(accessible);
    };

    FindText = new QComboBox(this);
    named(FindText, "FindText", QStringLiteral("Find text"));
    FindText->setEditable(true);
    FindText->setInsertPolicy(QComboBox::NoInsert);
    // Completion would put an earlier text in place of what is being typed.
    FindText->setCompleter(nullptr);
    FindText->lineEdit()->setAccessibleName(QStringLiteral("Find text"));
    FindText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ReplaceText = new QLineEdit(this);
    named(ReplaceText, "ReplaceText", QStringLiteral("Replace text"));

    MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    named(MatchCase, "FindMatchCase", QStringLiteral("Match case"));
    WholeWords = new QCheckBox(QStringLiteral("Whole words"), this);
    named(WholeWords, "FindWholeWords", QStringLiteral("Whole words"));
    RegularExpression = new QCheckBox(QStringLiteral("Regular expression"), this);
    named(RegularExpression, "FindRegularExpression", QStringLiteral("Regular expression"));
    SearchIn = new QComboBox(this);
    named(SearchIn, "FindSearchIn", QStringLiteral("Search in"));
    SearchIn->addItems({ QStringLiteral("Titles and articles"), QStringLiteral("Titles"),
        QStringLiteral("Articles") });
    Scope = new QComboBox(this);
    named(Scope, "FindScope", QStringLiteral("Scope"));
    Scope->addItems({ QStringLiteral("Whole notebook"), QStringLiteral("Selected subtree") });

    auto* replaceButton = new QToolButton(this);
    replaceButton->setDefaultAction(ReplaceAction);
    auto* replaceAllButton = new QToolButton(this);
    replaceAllButton->setDefaultAction(ReplaceAllAction);
    for (QToolButton* button : { replaceButton, replaceAllButton }) {
        named(button, button->defaultAction()->objectName().toLatin1().constData(),
            button->defaultAction()->text());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

    ResultCount = new QLabel(this);
    named(ResultCount, "FindResultCount", QStringLiteral("Result count"));
    ResultCount->setTextFormat(Qt::PlainText);
    Refresh = new QPushButton(QStringLiteral("Refresh"), this);
    named(Refresh, "FindRefresh", QStringLiteral("Refresh"));
    Refresh->setVisible(false);

    Model = new TFindResultsModel([this](const TTreeNode* node) { return PathText(node); }, this);
    Results = new QTreeView(this);
    named(Results, "FindResults", QStringLiteral("Results"));
    Results->setModel(Model);
    Results->setItemDelegate(new TFindResultDelegate(Results));
    Results->setHeaderHidden(true);
    Results->setUniformRowHeights(true);
    Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setExpandsOnDoubleClick(false);

    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* caption = new QLabel(text, this);
        caption->setBuddy(buddy);
        return caption;
    };
    // Three short rows, so that the panel fits a window of the first run's size.
    auto* texts = new QGridLayout;
    texts->addWidget(label(QStringLiteral("Find:"), FindText), 0, 0);
    texts->addWidget(FindText, 0, 1);
    texts->addWidget(label(QStringLiteral("Replace:"), ReplaceText), 0, 2);
    texts->addWidget(ReplaceText, 0, 3);
    texts->addWidget(replaceButton, 0, 4);
    texts->addWidget(replaceAllButton, 0, 5);
    texts->setColumnStretch(1, 3);
    texts->setColumnStretch(3, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(MatchCase);
    options->addWidget(WholeWords);
    options->addWidget(RegularExpression);
    options->addSpacing(8);
    // A long error message wraps rather than widen the window.
    ResultCount->setWordWrap(true);
    ResultCount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    options->addWidget(ResultCount, 1);
    auto* where = new QHBoxLayout;
    where->addWidget(label(QStringLiteral("Search in:"), SearchIn));
    where->addWidget(SearchIn);
    where->addWidget(label(QStringLiteral("Scope:"), Scope));
    where->addWidget(Scope);
    where->addStretch(1);
    where->addWidget(Refresh);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(texts);
    layout->addLayout(options);
    layout->addLayout(where);
    layout->addWidget(Results, 1);

    // Typing and option changes restart this timer through Schedule, and only its timeout starts
    // the search. While it runs, the rows belong to the text and options before the last change,
    // which is why ReplaceCurrent and Settled look at it.
    Settle = new QTimer(this);
    Settle->setSingleShot(true);
    Settle->setInterval(kSettleMs);
    // 150 ms, not anywhere within the 5 % a coarse timer may move it by.
    Settle->setTimerType(Qt::PreciseTimer);
    connect(Settle, &QTimer::timeout, this, [this] { Host.RunCommand([this] { StartSearch(); }); });
    connect(FindText, &QComboBox::editTextChanged, this, &TFindPanel::Schedule);
    for (QCheckBox* box : { MatchCase, WholeWords, RegularExpression })
        connect(box, &QCheckBox::toggled, this, &TFindPanel::Schedule);
    for (QComboBox* box : { SearchIn, Scope })
        connect(box, &QComboBox::currentIndexChanged, this, &TFindPanel::Schedule);
    connect(Refresh, &QPushButton::clicked, this,
        [this] { Host.RunCommand([this] { StartSearch(); }); });
    connect(Results, &QTreeView::doubleClicked, this,
        [this](const QModelIndex& index) { Host.RunCommand([&] { ActivateRow(index); }); });
    connect(ReplaceAction, &QAction::triggered, this,
        [this] { Host.RunCommand([this] { ReplaceCurrent(); }); });
    connect(ReplaceAllAction, &QAction::triggered, this,
        [this] { Host.RunCommand([this] { ReplaceAll(); }); });
    connect(ReplaceAction, &QAction::enabledChanged, ReplaceText, &QLineEdit::setEnabled);
    // The signal reports later changes only, so the state the action has now is copied once.
    ReplaceText->setEnabled(ReplaceAction->isEnabled());
    // Node rows stand open: their matches are what the list is for.
    connect(Model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex& parent, int first, int last) {
            // A valid parent means match rows added under a node row; only top-level rows need to
            // be expanded.
            if (parent.isValid())
                return;
            for (int row = first; row <= last; ++row)
                Results->expand(Model->index(row, 0));
        });
    // The worker's reports come back to this thread; once the panel is gone, they are dropped.
    Worker = std::make_unique<vornell::TFindWorker>([this](vornell::TFindReport report) {
        // The shared pointer lets the queued call be copied without copying the report, which
        // Receive then takes over by a move. Being queued, Receive runs from this thread's event
        // loop and needs no lock for the panel's members.
        auto held = std::make_shared<vornell::TFindReport>(std::move(report));
        QMetaObject::invokeMethod(
            this, [this, held] { Host.RunCommand([&] { Receive(std::move(*held)); }); },
            Qt::QueuedConnection);
    });
    // This has to follow the creation of the child widgets, since one made later would have no
    // filter. The search for children is recursive, so it also finds the line edit inside
    // FindText, which is where typed keys arrive.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    ShowCount();
}

TFindPanel::~TFindPanel()
{
    // No report may arrive for a panel that is half gone.
    Worker.reset();
}

void TFindPanel::FocusFindText()
{
    FindText->setFocus(Qt::ShortcutFocusReason);
    FindText->lineEdit()->selectAll();
}

void TFindPanel::SetHistory(const QStringList& texts)
{
    const QString typed = FindText->currentText();
    // Without the blocker, clearing and refilling the box would report edited text and schedule a
    // new search although the user typed nothing.
    const QSignalBlocker quiet(FindText);
    FindText->clear();
    FindText->addItems(texts.mid(0, kHistorySize));
    // Adding items to an empty box makes the first one current and puts it in the edit field. The
    // index is cleared, and then the typed text is put back.
    FindText->setCurrentIndex(-1);
    FindText->setEditText(typed);
}

QStringList TFindPanel::History() const
{
    QStringList texts;
    for (int i = 0; i < FindText->count(); ++i)
        texts << FindText->itemText(i);
    return texts;
}

void TFindPanel::RememberText()
{
    const QString text = FindText->currentText();
    if (text.isEmpty())
        return;
    QStringList texts = History();
    // The text moves to the front instead of being listed twice: with b, a, c held, remembering a
    // gives a, b, c. SetHistory may drop the oldest entries, so the signal carries the list as
    // read back from the box.
    texts.removeAll(text);
    texts.prepend(text);
    SetHistory(texts);
    emit HistoryChanged(History());
}

vornell::TFindOptions TFindPanel::Options() const
{
    vornell::TFindOptions options;
    options.MatchCase = MatchCase->isChecked();
    options.WholeWords = WholeWords->isChecked();
    options.RegularExpression = RegularExpression->isChecked();
    // The box's index is used as the enum value, so the order of the items added in the
    // constructor must stay that of TFindFields.
    options.Fields = static_cast<vornell::TFindFields>(SearchIn->currentIndex());
    return options;
}

vornell::TFindScope TFindPanel::ScopeNow() const
{
    // Index 1 is "Selected subtree". When no node is selected the scope has a null Subtree, and
    // StartSearch then has no first node and ends without matches.
    if (Scope->currentIndex() == 1)
        return { Host.SelectedNode(), false };
    return {};
}

QString TFindPanel::PathText(const TTreeNode* node) const
{
    QStringList titles;
    qsizetype length = 0;
    const TTreeNode* n = node;
    // Titles are added from the node upwards until the length, counting one separator for each,
    // passes kPathChars. Titles of 120 and 90 characters make 121 + 91 = 212, so the walk stops
    // there. Whole titles are kept, so the result can be longer than the limit. If n is still set,
    // ancestors were left out and the ellipsis stands for them.
    for (; n && length <= kPathChars; n = n->Parent()) {
        titles.prepend(Host.Decode(n->Text()));
        length += titles.front().size() + 1;
    }
    QString path = titles.join(QLatin1Char('/'));
    if (n)
        path = QChar(0x2026) + QStringLiteral("/") + path;
    return path;
}

void TFindPanel::Schedule()
{
    // Starting a running timer begins its wait again, so a burst of keystrokes leads to one search
    // after the last of them.
    Settle->start();
}

void TFindPanel::StopSearch()
{
    // Reports of the cancelled search may already be queued for this thread. Clearing Running
    // makes Receive drop them, and once a new search has begun its different number does so. The
    // rows found so far stay in the model.
    Worker->Cancel();
    Running = false;
    Walk.reset();
    NextNode = nullptr;
}

void TFindPanel::StartSearch()
{
    // A search can also be started by Enter or Refresh while the timer runs; stopping the timer
    // keeps the same search from starting a second time.
    Settle->stop();
    StopSearch();
    Model->Clear();
    SetStale(false);
    // This must come before ShowCount, which leaves the label alone as long as an error is held.
    Error.clear();
    Pattern.reset();
    Matcher.reset();
    const vornell::TTree* doc = Host.Document();
    if (FindText->currentText().isEmpty() || !doc) {
        ShowCount();
        return;
    }
    // On failure Compile has already shown the reason. Pattern and Matcher both stay null, so
    // later document changes do not offer a refresh and ReplaceCurrent only beeps.
    Pattern = Compile();
    if (!Pattern)
        return;
    Matcher = std::make_unique<vornell::TFindMatcher>(*Pattern);
    SearchScope = ScopeNow();
    TTreeNode* first
        = SearchScope.WholeNotebook ? doc->Items().GetFirstNode() : SearchScope.Subtree;
    // The number identifies this search in its reports. Pushed and Reported count batches handed
    // over and answered, and the search is complete when no node is left and the two are equal.
    SearchNumber = Worker->Begin(Pattern, doc->Encoding, TFindResultsModel::RowLimit);
    Pushed = 0;
    Reported = 0;
    BatchBytes = kFirstBatchBytes;
    // Running must be set before Feed is called, as Feed returns at once without it.
    Running = true;
    if (first) {
        Walk = std::make_unique<vornell::TSubtreeWalk>(
            first, SearchScope.WholeNotebook ? nullptr : first);
        NextNode = first;
    }
    ShowCount();
    Feed();
}

void TFindPanel::Feed()
{
    // Feed runs on the window's thread in short slices. It stops when the nodes run out, when
    // enough batches wait or when the time is up. It is called by StartSearch, by its own queued
    // timer and by Receive. Clearing FeedQueued first shows that no further slice is pending.
    FeedQueued = false;
    const vornell::TTree* doc = Host.Document();
    if (!Running || !doc)
        return;
    QElapsedTimer slice;
    slice.start();
    // The clock is looked at between batches, not within one, so a slice can last longer than
    // kSliceMs by the time it takes to fill its last batch.
    while (NextNode && Worker->Waiting() < kBatchesAhead && slice.elapsed() < kSliceMs) {
        vornell::TFindBatch batch;
        while (NextNode && batch.Bytes.size() < BatchBytes && batch.Entries.size() < kBatchNodes) {
            batch.Add(*doc, NextNode, *Pattern);
            NextNode = Walk->Next(NextNode);
        }
        Worker->Push(std::move(batch));
        ++Pushed;
        // From 64 KB the size reaches 4 MB with the seventh batch: 64, 128, 256, 512, 1024, 2048,
        // 4096 KB.
        BatchBytes = std::min(BatchBytes * 2, kLargestBatchBytes);
    }
    // This covers a search without nodes: nothing was pushed, 0 equals 0, and no report will come
    // to end it through Receive.
    if (!NextNode && Reported == Pushed) {
        Finish();
        return;
    }
    // The rest in the next slice, after the window's events; a full queue waits for a report.
    if (NextNode && Worker->Waiting() < kBatchesAhead) {
        FeedQueued = true;
        QTimer::singleShot(0, this, [this] { Host.RunCommand([this] { Feed(); }); });
    }
}

void TFindPanel::Receive(vornell::TFindReport report)
{
    // A queued report can outlive its search. Letting an old one through would mix its rows into
    // the new list and make Reported reach Pushed too early.
    if (!Running || report.Search != SearchNumber)
        return;
    ++Reported;
    // One failing batch ends the whole search. The rows already added stay, and the message stays
    // too, because ShowCount does not write over an error.
    if (!report.Error.empty()) {
        StopSearch();
        ShowError(Utf8(report.Error));
        return;
    }
    Model->Add(report.Nodes);
    ShowCount();
    // Both conditions are needed: the nodes may be used up while batches are still being searched.
    // Otherwise this report may have made room in the queue, so Feed goes on, unless a slice is
    // already queued and will do it.
    if (!NextNode && Reported == Pushed)
        Finish();
    else if (!FeedQueued)
        Feed();
}

void TFindPanel::Finish()
{
    Running = false;
    Walk.reset();
    ShowCount();
}

bool TFindPanel::Settled() const
{
    // Both are checked because during the wait after a change no search runs yet, although the
    // list no longer fits the input.
    return !Running && !Settle->isActive();
}

void TFindPanel::ShowCount()
{
    if (!Error.isEmpty())
        return;
    // The order of the cases matters. Matches are counted while the search still runs, and Running
    // is asked before Pattern because a pattern is also held during a search. With neither, the
    // label is emptied.
    QString text;
    if (Model->MatchCount() > 0)
        text = QStringLiteral("%1 matches in %2 nodes")
                   .arg(Model->MatchCount())
                   .arg(Model->NodeCount());
    else if (Running)
        text = QStringLiteral("Searching...");
    else if (Pattern)
        text = QStringLiteral("No matches");
    // A fresh palette takes back the red that ShowError may have set.
    ResultCount->setPalette(QPalette());
    ResultCount->setText(text);
    ResultCount->setAccessibleDescription(text);
}

void TFindPanel::ShowError(const QString& text)
{
    Error = text;
    QPalette red = ResultCount->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    ResultCount->setPalette(red);
    ResultCount->setText(text);
    ResultCount->setAccessibleDescription(text);
}

void TFindPanel::SetStale(bool stale)
{
    Stale = stale;
    Refresh->setVisible(stale);
}

void TFindPanel::DocumentChanged()
{
    // A replacement made by the panel brings its rows up to date itself. Without a pattern there
    // is no result that could be out of date.
    if (!Replacing && Pattern)
        SetStale(true);
}

void TFindPanel::NodeChanged(TTreeNode* node)
{
    // Only a node that already has a row is searched again here. One that starts to match through
    // an edit appears with the next full search.
    if (!Replacing && Model->NodeRowOf(node))
        Refind(node);
}

void TFindPanel::NodeAboutToBeDeleted(const TTreeNode* node)
{
    // The running walk is stopped first, while the node still exists, as NextNode could point into
    // the subtree. Then the rows that refer to it go.
    TreeReshaping();
    Model->RemoveSubtree(node);
    // The scope's root goes when it is the deleted node or lies below it. WholeNotebook stays
    // false, so losing the root does not widen the scope to the whole notebook.
    if (SearchScope.Subtree
        && (SearchScope.Subtree == node || SearchScope.Subtree->HasAsParent(node)))
        SearchScope.Subtree = nullptr;
}

void TFindPanel::TreeReshaping()
{
    // The walk holds nodes whose places are about to change.
    if (Running) {
        // The search begins again from the start once the tree has been quiet for the timer's
        // interval, so many moves in a row cost one new search.
        StopSearch();
        Schedule();
    }
}

void TFindPanel::TreeReshaped()
{
    // Many tree changes in one turn of the event loop share a single call to ForgetPaths. The flag
    // is cleared inside the queued call, so a later change queues a new one.
    if (PathsQueued || Model->Empty())
        return;
    PathsQueued = true;
    QTimer::singleShot(0, this, [this] {
        PathsQueued = false;
        Model->ForgetPaths();
    });
}

void TFindPanel::DocumentReset()
{
    // Walk and rows refer to nodes of the document, so both are dropped before anything can use
    // them again. A hidden panel starts no search of its own.
    StopSearch();
    Model->Clear();
    SetStale(false);
    if (!FindText->currentText().isEmpty() && isVisible())
        Schedule();
}

void TFindPanel::Refind(TTreeNode* node)
{
    const vornell::TTree* doc = Host.Document();
    // Matcher is set only after Pattern in StartSearch and both are cleared together, so this
    // check also covers the use of Pattern below.
    if (!Matcher || !doc)
        return;
    vornell::TFoundNode found;
    found.Node = node;
    found.HasRow = true;
    const TFindResultsModel::TNodeRow* row = Model->NodeRowOf(node);
    // The node's present rows, its own and one for each match shown, will be replaced, so they
    // count as free. A node showing 3 matches holds 4 rows; with the list 10 rows below its limit,
    // room is 14.
    const std::size_t held = row ? 1 + row->Shown.size() : 0;
    const std::size_t room = TFindResultsModel::RowLimit + held - Model->RowsHeld();
    try {
        vornell::FindInNode(*doc, *Matcher, node, [&](const TNodeMatch& match) {
            ++found.Matches;
            // The added 1 is the node's own row: with a room of 14, 13 matches are shown. Matches
            // counts the ones beyond that as well.
            if (found.Shown.size() + 1 < room) {
                const std::string_view text = match.Field == TFindField::Title
                    ? std::string_view(node->Text())
                    : doc->GetArticleText(node);
                found.Shown.push_back({ match,
                    vornell::MatchContext(text, doc->Encoding, match.Start, match.Length) });
            }
            return true;
        });
    } catch (const vornell::EVornellError&) {
        // Too complex for this text now: the node's rows go rather than show something wrong.
        found.Matches = 0;
        found.Shown.clear();
    }
    // The fingerprints are taken from the same text as the matches. CurrentMatch compares them
    // later to learn whether the stored positions still hold.
    std::tie(found.TitleFingerprint, found.ArticleFingerprint) = Fingerprints(*doc, node, *Pattern);
    Model->ReplaceNode(std::move(found));
    ShowCount();
}

// Turns a row into a match whose position fits the stored text. It stores the editor's pending
// edits, searches the node again if its text has changed, and picks the match by its place in the
// node. The result is empty when the node has no match left.
std::optional<TNodeMatch> TFindPanel::CurrentMatch(const QModelIndex& index)
{
    const TFindResultsModel::TNodeRow* row = Model->NodeRowAt(index);
    const vornell::TTree* doc = Host.Document();
    if (!row || !doc || !Pattern)
        return std::nullopt;
    TTreeNode* node = row->Node;
    // The place is read before the edits are stored, because storing can replace the node's rows
    // and leave index pointing at something else. A node row counts as its first match.
    const std::size_t ordinal = Model->MatchAt(index) ? static_cast<std::size_t>(index.row()) : 0;
    Host.StorePendingEdits();
    // The row is looked up again here and once more after Refind, since either step may have
    // replaced it and an older pointer must not be used.
    row = Model->NodeRowOf(node);
    if (row
        && Fingerprints(*doc, node, *Pattern)
            != std::make_pair(row->TitleFingerprint, row->ArticleFingerprint))
        Refind(node);
    row = Model->NodeRowOf(node);
    if (!row || row->Shown.empty())
        return std::nullopt;
    // If fewer matches are left, the last one is taken: the third of three has ordinal 2, and with
    // two left min(2, 1) gives the second.
    const std::size_t at = std::min(ordinal, row->Shown.size() - 1);
    Results->setCurrentIndex(Model->IndexOfMatch(node, at));
    return row->Shown[at].Match;
}

void TFindPanel::ShowAt(const QModelIndex& index)
{
    if (Model->MatchAt(index)) {
        Results->setCurrentIndex(index);
        // CurrentMatch may search the node again and move the current row, so the position shown
        // is the one it returns and not the one held in the row before.
        if (const std::optional<TNodeMatch> now = CurrentMatch(index))
            Host.ShowMatch(*now);
        return;
    }
    if (const TFindResultsModel::TNodeRow* row = Model->NodeRowAt(index)) {
        Results->setCurrentIndex(index);
        // A node row selects its node and leaves the article as it is, as a title match does.
        Host.ShowMatch({ row->Node, TFindField::Title, 0, 0, 0 });
    }
}

void TFindPanel::ActivateRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    RememberText();
    ShowAt(index);
}

void TFindPanel::GoToMatch(bool forward)
{
    // The search for the next row starts at the current one, so repeated F3 walks the list.
    // ActivateRow makes the new row current for the following step.
    const QModelIndex next = Model->NextMatch(Results->currentIndex(), forward);
    if (!next.isValid()) {
        Host.Beep();
        return;
    }
    ActivateRow(next);
}

std::shared_ptr<const vornell::TFindPattern> TFindPanel::Compile()
{
    // A null result has two causes: no text, which shows nothing, and a pattern that cannot be
    // compiled, which puts its message in the label.
    const QString text = FindText->currentText();
    if (text.isEmpty())
        return nullptr;
    const QByteArray utf8 = text.toUtf8();
    try {
        return std::make_shared<vornell::TFindPattern>(
            std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), Options());
    } catch (const vornell::EVornellError& error) {
        ShowError(Utf8(error.what()));
        return nullptr;
    }
}

void TFindPanel::ReplaceCurrent()
{
    if (!ReplaceAction->isEnabled())
        return;
    // The rows are those of the text before its last change: none of them is the user's yet.
    if (Settle->isActive() || !Matcher) {
        // A waiting search is started at once, but nothing is replaced yet; the user sees the new
        // rows and has to give the command again.
        if (Settle->isActive())
            StartSearch();
        Host.Beep();
        return;
    }
    RememberText();
    QModelIndex at = Results->currentIndex();
    // With a node row or no row current, the match that follows is taken.
    if (!Model->MatchAt(at))
        at = Model->NextMatch(at, true);
    const std::optional<TNodeMatch> match = at.isValid() ? CurrentMatch(at) : std::nullopt;
    const vornell::TTree* doc = Host.Document();
    if (!match || !doc) {
        Host.Beep();
        return;
    }
    TTreeNode* node = match->Node;
    // The row number is kept because the node can lose its row through the replacement; the number
    // then finds the node that moved up into its place. The row exists here, as CurrentMatch has
    // just returned a match from it.
    const int nodeRow = Model->NodeRowOf(node)->Row;
    const auto fieldText = [&] {
        return std::string(match->Field == TFindField::Title ? std::string_view(node->Text())
                                                             : doc->GetArticleText(node));
    };
    // The text is copied, not viewed, because Replace changes the text that a view would point to.
    const std::string before = fieldText();
    vornell::TReplaceResult result;
    {
        // While Replacing is set, NodeChanged and DocumentChanged do nothing, so the matches in
        // use are not rebuilt in the middle of the call. TFinally clears the flag even when
        // Replace throws.
        Replacing = true;
        TFinally done([this] { Replacing = false; });
        result = Host.Replace(*Matcher, SearchScope, ReplaceText->text(), &*match);
    }
    Refind(node);
    // On from the end of the replacement: the rest of the text kept its length.
    const std::string after = fieldText();
    // The end is measured from the back of the text. In "cat hat" with "cat" replaced by "horse",
    // rest is 7 - 3 = 4, the new text has 9 bytes, and end is 9 - 4 = 5, just after "horse".
    // Matches inside the inserted text lie before end and are passed over, so replacing "a" by
    // "aa" moves on.
    const std::size_t rest = before.size() - std::min(before.size(), match->Start + match->Length);
    // After a move to UTF-8 the rest can be longer than it was: é takes one byte in Windows-1252
    // and two in UTF-8. Its length is therefore taken from the converted bytes.
    const std::size_t end = after.size()
        - std::min(after.size(),
            result.ConvertedToUtf8
                ? vornell::Windows1252ToUtf8(std::string_view(before).substr(before.size() - rest))
                      .size()
                : rest);
    QModelIndex next;
    if (const TFindResultsModel::TNodeRow* row = Model->NodeRowOf(node)) {
        for (std::size_t i = 0; i < row->Shown.size() && !next.isValid(); ++i) {
            const TNodeMatch& m = row->Shown[i].Match;
            // A match in a later field qualifies at any position, since the replacement shifted
            // positions in its own field only.
            if (m.Field > match->Field || (m.Field == match->Field && m.Start >= end))
                next = Model->IndexOfMatch(node, i);
        }
        // No match of this node lies after the replacement, so the search goes on from its last
        // shown match.
        if (!next.isValid())
            next = Model->NextMatch(Model->IndexOfMatch(node, row->Shown.size() - 1), true);
    } else if (nodeRow < Model->rowCount()) {
        // The node has no match left: the first of the node that took its place.
        next = Model->NextMatch(Model->index(nodeRow, 0), true);
    }
    if (next.isValid())
        ShowAt(next);
    ShowCount();
}

void TFindPanel::ReplaceAll()
{
    if (!ReplaceAllAction->isEnabled())
        return;
    RememberText();
    // The question counts what will be replaced: the edits in the editor too.
    Host.StorePendingEdits();
    // The list's counts, when it shows the text and options as they are now and in full.
    const bool listCurrent = Pattern && Settled() && !Stale && Error.isEmpty();
    std::shared_ptr<const vornell::TFindPattern> pattern = listCurrent ? Pattern : Compile();
    const vornell::TTree* doc = Host.Document();
    // A pattern that matches nothing is turned away before counting and before the question.
    if (!pattern || !doc || pattern->MatchesNothing()) {
        Host.Beep();
        return;
    }
    vornell::TFindMatcher matcher(*pattern);
    const vornell::TFindScope scope = listCurrent ? SearchScope : ScopeNow();
    vornell::TMatchCount count { Model->MatchCount(), Model->NodeCount() };
    if (!listCurrent) {
        // The inner block ends the wait cursor before the question below is asked.
        TWaitCursor wait;
        count = vornell::CountMatches(*doc, matcher, scope);
    }
    if (count.Matches == 0) {
        Host.Beep();
        return;
    }
    if (!Host.ConfirmYesNo(
            QStringLiteral("Replace %1 matches in %2 nodes?").arg(count.Matches).arg(count.Nodes)))
        return;
    vornell::TReplaceResult result;
    {
        Replacing = true;
        TFinally done([this] { Replacing = false; });
        result = Host.Replace(matcher, scope, ReplaceText->text(), nullptr);
    }
    Host.ShowReplaced(result);
    // The list shows what matches now.
    StartSearch();
}

bool TFindPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the override makes Qt deliver F3 as an ordinary key press instead of running a
    // shortcut. That press comes through this filter again and is handled below.
    if (event->type() == QEvent::ShortcutOverride && IsF3(*static_cast<QKeyEvent*>(event))) {
        // F3 belongs to the panel while it has the focus, not to the find-next search.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (IsF3(key)) {
        // F3 alone goes forward, with Shift it goes back.
        Host.RunCommand([&] { GoToMatch(key.modifiers() == Qt::NoModifier); });
        return true;
    }
    if (IsEnter(key) && watched == Results) {
        Host.RunCommand([this] { ActivateRow(Results->currentIndex()); });
        return true;
    }
    if (IsEnter(key) && (watched == FindText || watched == FindText->lineEdit())) {
        Host.RunCommand([this] {
            RememberText();
            // Enter skips the rest of the wait. If the timer is not running, the list already
            // belongs to this text, so the text is only remembered.
            if (Settle->isActive())
                StartSearch();
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
