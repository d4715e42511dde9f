// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Find in notebook on a thread of its own, so that a slow pattern never holds up the window. The
// document's nodes belong to the window's thread, which may change them at any moment: the
// worker gets copies of the bytes it searches, batch by batch, and never follows a node.

#include "tree/notebook_search.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornell {

class TTree;
class TTreeNode;

// The searched titles and articles of some nodes, copied out of the document.
struct TFindBatch
{
    struct TEntry
    {
        TTreeNode* Node; // the caller's key; the worker never follows it
        std::size_t TitleSize;
        std::size_t ArticleSize;
    };
    std::vector<TEntry> Entries;
    // Each entry's title, then its article, one after the other.
    std::string Bytes;

    // Copies the fields of node that pattern searches.
    void Add(const TTree& tree, TTreeNode* node, const TFindPattern& pattern);
};

struct TFoundMatch
{
    TNodeMatch Match;
    TMatchContext Context;
};

// A node with matches, as a report gives it.
struct TFoundNode
{
    TTreeNode* Node = nullptr;
    std::int64_t Matches = 0; // all of them
    // The first matches, while the search had rows left to show; none when it had no row left
    // even for the node.
    std::vector<TFoundMatch> Shown;
    bool HasRow = false;
    // Of the title and the article as they were searched (a field not searched counts as empty).
    std::uint64_t TitleFingerprint = 0;
    std::uint64_t ArticleFingerprint = 0;
};

// What one batch held.
struct TFindReport
{
    std::uint64_t Search = 0;
    std::vector<TFoundNode> Nodes;
    // The search stopped with this error ("The regular expression is too complex").
    std::string Error;
};

class TFindWorker
{
public:
    // deliver hears each batch's report on the worker's thread, in the order of the batches.
    using TDeliver = std::function<void(TFindReport)>;
    explicit TFindWorker(TDeliver deliver);
    ~TFindWorker(); // drops what waits and ends the thread once its current batch is done
    TFindWorker(const TFindWorker&) = delete;
    TFindWorker& operator=(const TFindWorker&) = delete;

    // Starts a search: what waits of the one before is dropped, and its reports are no longer
    // delivered. rows is how many rows (one per node, one per match) its reports may show in
    // all. Answers the number its reports carry.
    std::uint64_t Begin(std::shared_ptr<const TFindPattern> pattern, TTextEncoding encoding,
        std::size_t rows, std::size_t contextWidth = 120);
    // A batch of the current search.
    void Push(TFindBatch batch);
    // Batches pushed for the current search and not yet reported.
    std::size_t Waiting() const;
    // Stops the current search; nothing more of it is reported.
    void Cancel();

private:
    struct TJob
    {
        std::uint64_t Search;
        TFindBatch Batch;
    };
    void Run();
    bool Current(std::uint64_t search) const { return Search.load() == search; }
    TFindReport Scan(std::uint64_t search, const TFindBatch& batch);

    TDeliver Deliver;
    mutable std::mutex Lock;
    std::condition_variable Wake;
    std::deque<TJob> Jobs;
    std::size_t Unreported = 0;
    bool Stopping = false;
    std::atomic<std::uint64_t> Search { 0 };
    // Set by Begin under the lock, read by the thread for the jobs of that search.
    std::shared_ptr<const TFindPattern> Pattern;
    TTextEncoding Encoding = TTextEncoding::Utf8;
    std::size_t RowsLeft = 0;
    std::size_t ContextWidth = 120;
    // The thread's own.
    std::shared_ptr<const TFindPattern> MatcherPattern;
    std::unique_ptr<TFindMatcher> Matcher;
    std::thread Thread;
};

} // namespace vornell
