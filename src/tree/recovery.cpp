// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/recovery.h"

#include "tree/file_io.h"
#include "util/errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vornell {

namespace {

// Keeps recovery copies of documents on disk as pairs of files that share a stem: the copy itself
// and a small text record of whose copy it is. The stem comes from the document's path, so a later
// run finds the pair again, and the process identity in the record tells a copy left behind from
// one a running instance still owns. TRecoveryWriter queues writes and removals under its mutex
// and performs them in order on one thread, while lookup, listing, setting aside and removal work
// directly on the folder in the calling thread.
constexpr std::string_view kRecordHeader = "vornell recovery 1";

// Reads to the end of the stream instead of asking for a size, as files under /proc report a size
// of 0. A file that can't be opened gives the same empty string as an empty one.
std::string ReadSmallFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fields of /proc/PID/stat after the command name, which may itself hold blanks and
// parentheses; empty when there is no such process.
std::vector<std::string> ProcessStatFields(std::int64_t pid)
{
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The last parenthesis closes the name: in "42 (a) b) S 1" the fields start at S, where a
    // search for the first one would start them at "b)".
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream rest(stat.substr(close + 1));
    return { std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>() };
}

// Gives 0 when the process doesn't exist or its line is too short; IsRunningVornell takes 0 as not
// running.
std::uint64_t ProcessStartTime(std::int64_t pid)
{
    // starttime is field 22 of the whole line, the 20th after the command name.
    const std::vector<std::string> fields = ProcessStatFields(pid);
    std::uint64_t start = 0;
    if (fields.size() >= 20)
        std::from_chars(fields[19].data(), fields[19].data() + fields[19].size(), start);
    return start;
}

std::string ProcessName(std::int64_t pid)
{
    std::string name = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// Accepts the text only if the number uses all of it: "12x" stops at x and is refused, as are an
// empty text and a number too large for the type. The value counts only when the result is true.
template <typename Number> bool ParseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Keeps a path on one line of the record: a line feed becomes the four characters \x0a and a
// backslash is doubled, which Unescape reverses.
void AppendEscaped(std::string& out, std::string_view bytes)
{
    static const char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        // Unsigned, so that bytes from 128 up, as in UTF-8 letters, pass through unchanged; as
        // negative values they would count as below 32.
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\') {
            out += "\\\\";
        } else if (b < 32 || b == 127) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
}

std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x') {
            unsigned value = 0;
            const auto [end, error]
                = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
            // Both digits must be used: \x1g parses as 1 but ends one character early, and is
            // refused.
            if (error != std::errc() || end != text.data() + i + 4)
                return std::nullopt;
            out += static_cast<char>(value);
            // Moves to the second digit; the loop's own step then passes it.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat doesn't follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return lstat(path.c_str(), &st) == 0;
}

void WriteWhole(const std::string& path, std::string_view bytes)
{
    // System calls of this thread's own: the document's may be replaced by tests.
    const TFileCalls calls;
    TSafeFileWriter writer(path, calls);
    writer.Write(bytes);
    writer.Commit();
}

} // namespace

std::string RecoveryDirectory()
{
    const std::string state = StateFolder();
    // An empty state folder stays empty and doesn't become "/recovery" at the root;
    // EnsureRecoveryDirectory and FindRecoveryCopy both test for it.
    return state.empty() ? state : state + "/recovery";
}

void EnsureRecoveryDirectory(const std::string& dir)
{
    if (dir.empty())
        throw EVornellError("No folder for recovery copies");
    EnsurePrivateFolder(dir);
}

// The same path gives the same 16 hex digits, zero-padded. Two paths could share a hash, which is
// why FindRecoveryCopy also compares the path in the record.
std::string RecoveryStem(std::string_view absolutePath)
{
    if (absolutePath.empty())
        return "unnamed";
    // FNV-1a, 64 bits: stable across runs and builds, which std::hash need not be.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : absolutePath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

TProcessIdentity ThisProcess()
{
    const std::int64_t pid = ::getpid();
    return { pid, ProcessStartTime(pid) };
}

bool IsRunningVornell(const TProcessIdentity& process)
{
    if (process.Pid <= 0)
        return false;
    if (process == ThisProcess())
        return true;
    // Ids are reused: the same id with another start time is another process.
    if (ProcessStartTime(process.Pid) != process.StartTime || process.StartTime == 0)
        return false;
    // A matching id and start time prove only that the process is still there; the command name
    // must also equal this program's own.
    return ProcessName(process.Pid) == ProcessName(::getpid());
}

// Writes the header and five fields in the order ParseRecord expects, each line ended by a line
// feed, the last included, so that a cut-off record can be told.
std::string FormatRecord(const TRecoveryRecord& record)
{
    std::string text(kRecordHeader);
    text += "\npath ";
    AppendEscaped(text, record.Path);
    text += "\ntime " + std::to_string(record.Time);
    text += "\nencoding ";
    text += record.Encoding == TTextEncoding::Utf8 ? "utf-8" : "windows-1252";
    text += "\npid " + std::to_string(record.Process.Pid);
    text += "\nstart " + std::to_string(record.Process.StartTime);
    text += "\n";
    return text;
}

// Strict: exactly six complete lines, the keys in fixed order, and nothing after them. A record
// cut within a line lacks its last line feed, and one cut between lines has too few; both give
// nullopt, as does an empty text.
std::optional<TRecoveryRecord> ParseRecord(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt; // cut off
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    const std::string_view keys[] = { "path ", "time ", "encoding ", "pid ", "start " };
    if (lines.size() != 6 || lines[0] != kRecordHeader)
        return std::nullopt;
    for (std::size_t i = 0; i < 5; ++i) {
        if (!lines[i + 1].starts_with(keys[i]))
            return std::nullopt;
        lines[i + 1].remove_prefix(keys[i].size());
    }
    TRecoveryRecord record;
    const std::optional<std::string> path = Unescape(lines[1]);
    // An empty path is valid and stands for an unnamed document; any other must be absolute.
    if (!path || (!path->empty() && (*path)[0] != '/'))
        return std::nullopt;
    record.Path = *path;
    if (lines[3] == "utf-8")
        record.Encoding = TTextEncoding::Utf8;
    else if (lines[3] == "windows-1252")
        record.Encoding = TTextEncoding::Windows1252;
    else
        return std::nullopt;
    if (!ParseNumber(lines[2], record.Time) || !ParseNumber(lines[4], record.Process.Pid)
        || !ParseNumber(lines[5], record.Process.StartTime))
        return std::nullopt;
    return record;
}

// None means there is nothing to offer: no files, another document's record, or an owner still
// running. Damaged means that half of the pair is missing or the record doesn't parse; Stem and
// CopyPath are already set by then. Record and RootTitle are filled in only for Found.
TRecoveryLookup FindRecoveryCopy(
    const std::string& dir, const std::string& absolutePath, TRecoveryCopy& copy)
{
    copy = {};
    if (dir.empty())
        return TRecoveryLookup::None;
    copy.Stem = RecoveryStem(absolutePath);
    copy.CopyPath = dir + "/" + copy.Stem + kRecoveryCopySuffix;
    const std::string recordPath = dir + "/" + copy.Stem + kRecoveryRecordSuffix;
    const bool hasCopy = Exists(copy.CopyPath);
    if (!hasCopy && !Exists(recordPath))
        return TRecoveryLookup::None;
    // A missing record reads as empty and fails to parse, so a copy alone ends as Damaged.
    const std::optional<TRecoveryRecord> record = ParseRecord(ReadSmallFile(recordPath));
    if (!record)
        return TRecoveryLookup::Damaged;
    if (record->Path != absolutePath || IsRunningVornell(record->Process))
        return TRecoveryLookup::None;
    if (!hasCopy)
        return TRecoveryLookup::Damaged;
    copy.Record = *record;
    // Header, "<node>", title: lines end at CR, each but the first starts with the LF after it.
    std::ifstream in(copy.CopyPath, std::ios::binary);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line, '\r'); ++i) {
        // With "a", CR, LF, "b", CR, the second read gives LF and "b", since only the CR was
        // consumed as the delimiter.
        if (!line.empty() && line[0] == '\n')
            line.erase(0, 1);
        if (i == 2)
            copy.RootTitle = line;
    }
    return TRecoveryLookup::Found;
}

std::string FormatRecoveryTime(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local = {};
    if (!localtime_r(&t, &local))
        return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::vector<std::string> ListRecoveryStems(const std::string& dir)
{
    std::vector<std::string> stems;
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return stems;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        for (const std::string_view suffix : { kRecoveryCopySuffix, kRecoveryRecordSuffix }) {
            if (name.size() > suffix.size() && name.ends_with(suffix) && name[0] != '.')
                stems.emplace_back(name.substr(0, name.size() - suffix.size()));
        }
    }
    ::closedir(folder);
    std::sort(stems.begin(), stems.end());
    // A complete pair puts its stem in the list twice; unique drops only neighbours, hence the
    // sort before it.
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    return stems;
}

// Renames whichever files of the pair exist and returns the new path of the copy, or of the record
// if there was no copy, or an empty string if there was neither.
std::string SetRecoveryCopyAside(const std::string& dir, const std::string& stem)
{
    std::string kept;
    for (const char* suffix : { kRecoveryRecordSuffix, kRecoveryCopySuffix }) {
        const std::string from = dir + "/" + stem + suffix;
        if (!Exists(from))
            continue;
        std::string to = from + kDamagedSuffix;
        // rename would replace an earlier file set aside under the same name, so a number is added
        // until the name is free.
        for (int n = 1; Exists(to); ++n)
            to = from + "." + std::to_string(n) + kDamagedSuffix;
        if (::rename(from.c_str(), to.c_str()) != 0)
            ThrowIoError(errno);
        kept = to;
    }
    return kept;
}

void RemoveRecoveryFiles(const std::string& dir, const std::string& stem)
{
    // The record goes last: a copy without one is never taken for a complete pair.
    for (const char* suffix : { kRecoveryCopySuffix, kRecoveryRecordSuffix }) {
        const std::string path = dir + "/" + stem + suffix;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            ThrowIoError(errno);
    }
}

// The thread enters Run at once, so the mutex, condition, queue and flags must be constructed
// before Thread is. OnError is called on that thread, not on the caller's.
TRecoveryWriter::TRecoveryWriter(std::function<void(const std::string&)> onError)
    : OnError(std::move(onError))
    , Self(ThisProcess())
    , Thread([this] { Run(); })
{
}

// Jobs still queued are carried out first, since Run returns only once the queue is empty. The
// lock must be released before join, or Run could never take it to finish.
TRecoveryWriter::~TRecoveryWriter()
{
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Changed.notify_all();
    Thread.join();
}

void TRecoveryWriter::Write(
    std::string dir, std::string stem, std::string copy, std::string record, bool takeOver)
{
    {
        std::lock_guard lock(Mutex);
        // A newer copy replaces one still waiting, so quick successive writes cost one. A waiting
        // removal stays and runs before the new write. This must come before stem is moved from.
        std::erase_if(Jobs, [&](const TJob& job) { return job.Stem == stem && !job.Remove; });
        Jobs.push_back({ std::move(dir), std::move(stem), false, takeOver, std::move(copy),
            std::move(record) });
    }
    Changed.notify_all();
}

void TRecoveryWriter::Remove(std::string dir, std::string stem)
{
    {
        std::lock_guard lock(Mutex);
        // Waiting writes for the stem are dropped too, as their files would be deleted at once. A
        // job already being performed finishes first.
        std::erase_if(Jobs, [&](const TJob& job) { return job.Stem == stem; });
        Jobs.push_back({ std::move(dir), std::move(stem), true, false, {}, {} });
    }
    Changed.notify_all();
}

void TRecoveryWriter::Wait()
{
    std::unique_lock lock(Mutex);
    // Busy covers the job that has left the queue but isn't finished; an empty queue alone would
    // end the wait too early.
    Changed.wait(lock, [this] { return Jobs.empty() && !Busy; });
}

void TRecoveryWriter::Run()
{
    std::unique_lock lock(Mutex);
    for (;;) {
        Changed.wait(lock, [this] { return Stopping || !Jobs.empty(); });
        if (Jobs.empty())
            return;
        const TJob job = std::move(Jobs.front());
        Jobs.pop_front();
        Busy = true;
        // Unlocked while working on the disk, so that Write and Remove don't wait for it.
        lock.unlock();
        try {
            Perform(job);
        } catch (const std::exception& error) {
            if (OnError)
                OnError(error.what());
        }
        lock.lock();
        Busy = false;
        // Wait and Run sleep on the same condition, so all are woken and each checks its own
        // predicate.
        Changed.notify_all();
    }
}

void TRecoveryWriter::Perform(const TJob& job) const
{
    const std::string base = job.Dir + "/" + job.Stem;
    // Another instance editing a document of the same name keeps its own copy.
    if (const std::optional<TRecoveryRecord> other
        = ParseRecord(ReadSmallFile(base + kRecoveryRecordSuffix))) {
        if (other->Process != Self && IsRunningVornell(other->Process)) {
            if (job.Remove)
                return;
            throw EVornellError("another running Vornell keeps a recovery copy of this document");
        }
        // Left by a Vornell that is gone and never offered back (an unnamed notebook's copy when
        // the program started with a file): kept where vornell-tool recover still lists it.
        if (other->Process != Self && !job.TakeOver && !job.Remove) {
            // For stem "unnamed" and process 4321 the pair becomes "unnamed.4321" with the usual
            // suffixes, so ListRecoveryStems reports it as a stem of its own.
            const std::string kept = base + "." + std::to_string(other->Process.Pid);
            for (const char* suffix : { kRecoveryCopySuffix, kRecoveryRecordSuffix }) {
                if (Exists(base + suffix)
                    && ::rename((base + suffix).c_str(), (kept + suffix).c_str()) != 0)
                    ThrowIoError(errno);
            }
        }
    }
    if (job.Remove) {
        RemoveRecoveryFiles(job.Dir, job.Stem);
        return;
    }
    EnsureRecoveryDirectory(job.Dir);
    // The copy first: a record always has the copy it describes beside it.
    WriteWhole(base + kRecoveryCopySuffix, job.Copy);
    WriteWhole(base + kRecoveryRecordSuffix, job.Record);
}

} // namespace vornell
