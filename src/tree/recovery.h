// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/byte_sink.h"
#include "tree/tree.h"
#include "util/encoding.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vornell {

// Recovery copies: while a document holds unsaved changes, a copy of it (the tree file's bytes)
// and a small record beside it are kept in a folder of the user's own, so that a crash, a kill or
// a power cut loses at most the last few seconds of work.

// $XDG_STATE_HOME/vornell/recovery, or ~/.local/state/vornell/recovery when XDG_STATE_HOME is
// unset or not absolute. Empty when neither it nor HOME is known.
std::string RecoveryDirectory();

// Creates the folder (and its missing parents) readable by the user alone. Throws when it cannot
// be made, or when what is there is no folder of this user's own.
void EnsureRecoveryDirectory(const std::string& dir);

// The file name stem of a document's copy: a hash of its absolute path, or "unnamed" for a
// document without one. The copy is STEM.qxt, its record STEM.info.
std::string RecoveryStem(std::string_view absolutePath);
inline const char* const kRecoveryCopySuffix = ".qxt";
inline const char* const kRecoveryRecordSuffix = ".info";
inline const char* const kDamagedSuffix = ".damaged";

// A process as the record names it: its id and its start time (clock ticks after boot), so that a
// reused id is not taken for the process that wrote the copy.
struct TProcessIdentity
{
    std::int64_t Pid = 0;
    std::uint64_t StartTime = 0;
    bool operator==(const TProcessIdentity&) const = default;
};

TProcessIdentity ThisProcess();
// Whether the process runs, is the one that started at that time, and runs this program.
bool IsRunningVornell(const TProcessIdentity& process);

struct TRecoveryRecord
{
    std::string Path; // the document's absolute path; empty for an unnamed document
    std::int64_t Time = 0; // seconds since the epoch
    TTextEncoding Encoding = TTextEncoding::Utf8;
    TProcessIdentity Process;
};

// The record as a few "key value" lines; the path's control bytes and backslashes are escaped,
// so that any path fits on its line.
std::string FormatRecord(const TRecoveryRecord& record);
// None when the text is not a whole, well-formed record.
std::optional<TRecoveryRecord> ParseRecord(std::string_view text);

// A copy left by a Vornell that no longer runs.
struct TRecoveryCopy
{
    std::string Stem;
    std::string CopyPath;
    TRecoveryRecord Record;
    // The title of the copy's first record: an unnamed document's root has no file to be named
    // after.
    std::string RootTitle;
};

enum class TRecoveryLookup { None, Found, Damaged };

// Looks in dir for the copy of the document at absolutePath (empty: the unnamed document). Found
// fills copy; Damaged (a record that does not parse, or one without its copy) fills its Stem.
// A copy whose writer still runs, or whose record names another path, is None.
TRecoveryLookup FindRecoveryCopy(
    const std::string& dir, const std::string& absolutePath, TRecoveryCopy& copy);

// Local time as yyyy-MM-dd HH:mm.
std::string FormatRecoveryTime(std::int64_t time);

// The stems of the copies and records in dir, sorted; set-aside files are not among them.
std::vector<std::string> ListRecoveryStems(const std::string& dir);

// Renames the copy and the record of stem aside with the suffix ".damaged" (never over an older
// set-aside file); answers where the copy (or, without one, the record) is now kept.
std::string SetRecoveryCopyAside(const std::string& dir, const std::string& stem);

// Removes the copy and the record of stem; a missing one is no error.
void RemoveRecoveryFiles(const std::string& dir, const std::string& stem);

// A copy being serialized in parts between the user's events, with what goes beside it.
struct TRecoverySnapshot
{
    TStringSink Copy;
    const TTreeNode* Top = nullptr;
    // The node to go on from; none once the copy is whole.
    const TTreeNode* Next = nullptr;
    std::string PendingText;
    TPendingArticle Pending;
    TTextEncoding Encoding = TTextEncoding::Utf8;
    std::string Stem;
    TRecoveryRecord Record;
};

// Writes and removes recovery copies on a thread of its own, so that the user's typing never
// waits for the disk. It is given bytes that were prepared in full beforehand and touches nothing
// else. A copy whose record names another running Vornell is left alone.
class TRecoveryWriter
{
public:
    // onError runs on the writer's thread with the error's text.
    explicit TRecoveryWriter(std::function<void(const std::string&)> onError);
    // Finishes what was asked for, then ends the thread.
    ~TRecoveryWriter();
    TRecoveryWriter(const TRecoveryWriter&) = delete;
    TRecoveryWriter& operator=(const TRecoveryWriter&) = delete;

    // A write of stem replaces a write of it that has not started yet. takeOver: the caller has
    // written or recovered this copy before; otherwise a copy another Vornell left there, which
    // was never offered back, is kept under the name stem + "." + its writer's process id.
    void Write(
        std::string dir, std::string stem, std::string copy, std::string record, bool takeOver);
    void Remove(std::string dir, std::string stem);
    // Waits until everything asked for is done.
    void Wait();

private:
    struct TJob
    {
        std::string Dir;
        std::string Stem;
        bool Remove = false;
        bool TakeOver = false;
        std::string Copy;
        std::string Record;
    };
    void Run();
    void Perform(const TJob& job) const;

    std::function<void(const std::string&)> OnError;
    const TProcessIdentity Self;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TJob> Jobs;
    bool Busy = false;
    bool Stopping = false;
    std::thread Thread;
};

} // namespace vornell
