// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/find_worker.h"

#include "tree/tree.h"
#include "util/errors.h"

namespace vornell {

// Searches copied node bytes on one background thread and hands back a report for each batch still
// wanted. The caller fills batches through Add, starts a search with Begin and queues them with
// Push; Run then takes them in order, scans each outside the lock and delivers what was found. A
// search number ties it together: Begin, Cancel and the destructor raise it, which makes queued
// and running work stale. The row allowance passes from one batch to the next through RowsLeft.
void TFindBatch::Add(const TTree& tree, TTreeNode* node, const TFindPattern& pattern)
{
    const std::string_view title = pattern.SearchesTitles() ? node->Text() : std::string_view();
    const std::string_view article
        = pattern.SearchesArticles() ? tree.GetArticleText(node) : std::string_view();
    // Sizes are kept rather than views because Bytes may move as it grows. Scan finds each field
    // by adding the sizes up, so title "ab" and article "xyz" give 2 and 3 over "abxyz".
    Entries.push_back({ node, title.size(), article.size() });
    Bytes.append(title);
    Bytes.append(article);
}

// Thread is declared last in the class, so the lock, the queue and the counters exist before Run
// starts using them.
TFindWorker::TFindWorker(TDeliver deliver)
    : Deliver(std::move(deliver))
    , Thread([this] { Run(); })
{
}

TFindWorker::~TFindWorker()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
        Jobs.clear();
        // A scan under way sees the new number at its next check and gives up early, which
        // shortens the join.
        ++Search;
    }
    Wake.notify_all();
    // Lock must be free by now: Run needs it to see Stopping.
    Thread.join();
}

std::uint64_t TFindWorker::Begin(std::shared_ptr<const TFindPattern> pattern,
    TTextEncoding encoding, std::size_t rows, std::size_t contextWidth)
{
    std::lock_guard<std::mutex> guard(Lock);
    Jobs.clear();
    Unreported = 0;
    Pattern = std::move(pattern);
    Encoding = encoding;
    RowsLeft = rows;
    ContextWidth = contextWidth;
    // Raised under the same lock as the settings, so Scan, which checks the number under it,
    // cannot pair one search with the settings of another.
    return ++Search;
}

void TFindWorker::Push(TFindBatch batch)
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        Jobs.push_back({ Search.load(), std::move(batch) });
        ++Unreported;
    }
    Wake.notify_one();
}

// Includes the batch being scanned, since Run counts it off only after Scan returns.
std::size_t TFindWorker::Waiting() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Unreported;
}

void TFindWorker::Cancel()
{
    std::lock_guard<std::mutex> guard(Lock);
    Jobs.clear();
    Unreported = 0;
    ++Search;
}

void TFindWorker::Run()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> guard(Lock);
            Wake.wait(guard, [this] { return Stopping || !Jobs.empty(); });
            if (Stopping)
                return;
            job = std::move(Jobs.front());
            Jobs.pop_front();
        }
        // Scanned without the lock, so Begin, Push and Cancel need not wait for a slow pattern.
        TFindReport report = Scan(job.Search, job.Batch);
        {
            std::lock_guard<std::mutex> guard(Lock);
            // A stale batch is not counted off: Unreported was set back to zero and may already
            // count batches of the next search.
            if (!Current(job.Search))
                continue;
            if (Unreported > 0)
                --Unreported;
            // The search ends with its error: nothing after it is looked at.
            if (!report.Error.empty())
                Jobs.clear();
        }
        // Begin may come between the check and the delivery; the receiver compares the number.
        Deliver(std::move(report));
    }
}

TFindReport TFindWorker::Scan(std::uint64_t search, const TFindBatch& batch)
{
    TFindReport report;
    report.Search = search;
    std::shared_ptr<const TFindPattern> pattern;
    TTextEncoding encoding;
    std::size_t rowsLeft;
    std::size_t width;
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (!Current(search))
            return report;
        pattern = Pattern;
        encoding = Encoding;
        rowsLeft = RowsLeft;
        width = ContextWidth;
    }
    // One matcher a search, made on this thread.
    if (MatcherPattern != pattern) {
        // MatcherPattern keeps the pattern alive, so no later pattern can take its address and
        // pass for it in the comparison above.
        Matcher = std::make_unique<TFindMatcher>(*pattern);
        MatcherPattern = pattern;
    }
    TFindMatcher& matcher = *Matcher;
    std::size_t offset = 0;
    std::size_t sinceCheck = 0;
    bool canceled = false;
    try {
        for (const TFindBatch::TEntry& entry : batch.Entries) {
            if (canceled || !Current(search))
                return report;
            const std::string_view title(batch.Bytes.data() + offset, entry.TitleSize);
            const std::string_view article(
                batch.Bytes.data() + offset + entry.TitleSize, entry.ArticleSize);
            offset += entry.TitleSize + entry.ArticleSize;
            TFoundNode found;
            found.Node = entry.Node;
            const auto scan = [&](std::string_view text, TFindField field) {
                TLineCounter lines(text);
                matcher.ForEachMatch(text, encoding, [&](std::size_t start, std::size_t end) {
                    // Counts across the fields and nodes of the batch, so a text with very many
                    // matches still notices a cancel.
                    if (++sinceCheck == 4096) {
                        sinceCheck = 0;
                        canceled = !Current(search);
                    }
                    // The node takes a row before its matches do. With 3 rows left and 5 matches,
                    // one goes to the node and two to matches, while Matches still reaches 5.
                    if (found.Matches++ == 0 && rowsLeft > 0) {
                        found.HasRow = true;
                        --rowsLeft;
                    }
                    if (found.HasRow && rowsLeft > 0) {
                        --rowsLeft;
                        const std::int64_t line
                            = field == TFindField::Title ? 0 : lines.LineAt(start);
                        found.Shown.push_back({ { entry.Node, field, start, end - start, line },
                            MatchContext(text, encoding, start, end - start, width) });
                    }
                    return !canceled;
                });
            };
            if (pattern->SearchesTitles())
                scan(title, TFindField::Title);
            if (pattern->SearchesArticles())
                scan(article, TFindField::Article);
            if (found.Matches == 0)
                continue;
            // Of what was searched: a field left out is copied empty.
            found.TitleFingerprint = TextFingerprint(title);
            found.ArticleFingerprint = TextFingerprint(article);
            report.Nodes.push_back(std::move(found));
        }
    } catch (const std::exception& error) {
        // Nodes finished before the error stay in the report; the one being searched is left out.
        report.Error = error.what();
    }
    std::lock_guard<std::mutex> guard(Lock);
    // After a new Begin, writing back would overwrite that search's fresh allowance with what this
    // one had left.
    if (Current(search))
        RowsLeft = rowsLeft;
    return report;
}

} // namespace vornell
