// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/versions.h"

#include "tree/detached_view.h"
#include "tree/tree.h"
#include "util/content_hash.h"
#include "util/errors.h"
#include "util/file_names.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vornell {

namespace {

// Appended to each kept version's name and required by ParseVersionName, so a file in the folder
// without it is neither listed nor thinned.
constexpr std::string_view kVersionSuffix = ".qxt";
// Times here are 64-bit counts of nanoseconds since the epoch; the units below are in the same
// measure.
constexpr std::int64_t kSecond = 1000000000;
constexpr std::int64_t kHour = 3600 * kSecond;
constexpr std::int64_t kDay = 24 * kHour;

// Rounds down for times before the epoch too, where plain division rounds towards zero: -1 ns in
// seconds gives -1, not 0. The unit must be positive.
std::int64_t FloorDiv(std::int64_t value, std::int64_t unit)
{
    return value / unit - (value % unit < 0 ? 1 : 0);
}

// Empty when the path cannot be resolved, such as when the file does not exist; callers take that
// as their cue to fall back.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

// A version's name: the UTC time its bytes were written, to the nanosecond, which also orders the
// names: 20240501-120000.123456789.qxt.
std::string VersionStem(const struct stat& replaced)
{
    std::tm utc = {};
    const std::time_t seconds = replaced.st_mtim.tv_sec;
    char text[64];
    // The pattern gives 8 digits, a dash and 6 digits, 15 characters in all. A year of five digits
    // would make it longer, and the fixed text of the same shape is used instead.
    if (!gmtime_r(&seconds, &utc) || std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc) != 15)
        return "00000000-000000.000000000";
    std::snprintf(
        text + 15, sizeof text - 15, ".%09ld", static_cast<long>(replaced.st_mtim.tv_nsec));
    return text;
}

// Both fields order the versions: the time first, then the repeat among those of equal time.
struct TVersionName
{
    std::int64_t TimeNs;
    int Repeat; // N of a "-N" after the time: the version kept after another of the same time
};

std::optional<TVersionName> ParseVersionName(std::string_view name)
{
    if (!name.ends_with(kVersionSuffix))
        return std::nullopt;
    name.remove_suffix(kVersionSuffix.size());
    // Reads exactly count digits and fails past the end of the name, so callers need not check the
    // length first. Nine digits, the most asked for, still fit an int.
    const auto digits = [&](std::size_t from, std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (i >= name.size() || name[i] < '0' || name[i] > '9')
                return false;
            value = value * 10 + (name[i] - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second, nanoseconds;
    // Without the suffix a name has 25 characters: the date at 0, a dash at 8, the time at 9, a
    // dot at 15, nanoseconds at 16.
    if (name.size() < 25 || name[8] != '-' || name[15] != '.' || !digits(0, 4, year)
        || !digits(4, 2, month) || !digits(6, 2, day) || !digits(9, 2, hour)
        || !digits(11, 2, minute) || !digits(13, 2, second) || !digits(16, 9, nanoseconds))
        return std::nullopt;
    int repeat = 0;
    if (name.size() > 25) {
        // A repeat has one to four digits: 20240501-120000.123456789-2.qxt gives 2, and a name
        // without one gives 0.
        if (name[25] != '-' || name.size() < 27 || name.size() > 30
            || !digits(26, name.size() - 26, repeat))
            return std::nullopt;
    }
    std::tm utc = {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, matching the gmtime_r that made the name; mktime would shift
    // them by the local zone.
    return TVersionName { static_cast<std::int64_t>(timegm(&utc)) * kSecond + nanoseconds, repeat };
}

// Unlinks path; the memory of a large file goes when its last descriptor does, which is closed
// on a thread of its own.
void RemoveQuickly(const std::string& path)
{
    // Opened before the unlink, so the file's space is not yet released by it. O_NONBLOCK keeps
    // the open from waiting should the path be a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A file already gone counts as removed. Any other error is saved first, since close may
    // change errno.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        ThrowIoError(error);
    }
    // Without a descriptor the unlink has already done all there is to do.
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace

std::string VersionsDirectory()
{
    const std::string state = StateFolder();
    // An empty state folder stays empty, so that no path at the root of the file system comes of
    // it.
    return state.empty() ? state : state + "/versions";
}

std::string NotebookKey(const std::string& path)
{
    // Resolving links and relative parts gives one notebook the same key by whichever path it is
    // opened.
    if (std::string real = RealPath(path); !real.empty())
        return real;
    // Not there (yet): its folder's real path, and its name.
    const std::string dir = ExtractFileDir(path);
    // A folder of "/" is dropped before the slash is added, giving "/a" and not "//a".
    if (std::string real = RealPath(dir.empty() ? "." : dir); !real.empty())
        return (real == "/" ? std::string() : real) + "/" + ExtractFileName(path);
    if (!path.empty() && path[0] == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    std::string absolute = cwd ? std::string(cwd) + "/" + path : path;
    std::free(cwd);
    return absolute;
}

std::string VersionFolder(const std::string& dir, const std::string& notebookPath)
{
    // Readable name plus hash: two notebooks of the same name in different folders, or names alike
    // in their first 64 bytes, still get different folders, because the hash covers the whole key.
    const std::string key = NotebookKey(notebookPath);
    std::string name = ExtractFileName(key).substr(0, 64);
    for (char& c : name) {
        // Works byte by byte, so a letter of two bytes in UTF-8 becomes two underscores.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    // A leading dot would make the folder hidden.
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    // Sixteen hex digits and the closing zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(ContentHash(key)));
    return dir + "/" + name + "-" + hash;
}

bool IsVersionOf(const std::string& path, const std::string& notebookPath, const std::string& dir)
{
    // Both sides are resolved before they are compared, so a link or ".." in the path cannot make
    // a file elsewhere look like one directly in the folder.
    const std::string folder = RealPath(VersionFolder(dir, notebookPath));
    const std::string real = RealPath(path);
    struct stat st;
    return !folder.empty() && !real.empty() && ExtractFileDir(real) == folder
        && ParseVersionName(ExtractFileName(real)) && ::lstat(real.c_str(), &st) == 0
        && S_ISREG(st.st_mode);
}

std::vector<TVersion> ListVersions(const std::string& folder, bool countNodes)
{
    std::vector<std::pair<TVersionName, TVersion>> found;
    // A folder that cannot be opened, such as one not made yet, gives an empty list and no error.
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::optional<TVersionName> name = ParseVersionName(entry->d_name);
            if (!name)
                continue;
            TVersion version;
            version.Path = folder + "/" + entry->d_name;
            struct stat st;
            // lstat does not follow links, so a link with a version's name is passed over.
            if (lstat(version.Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            version.TimeNs = name->TimeNs;
            version.Size = static_cast<std::int64_t>(st.st_size);
            found.emplace_back(*name, std::move(version));
        }
        ::closedir(entries);
    }
    // Newest first, which VersionsToThin relies on. Of equal times the higher repeat was kept
    // later and comes first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.TimeNs, a.first.Repeat)
            > std::pair(b.first.TimeNs, b.first.Repeat);
    });
    std::vector<TVersion> versions;
    TTreeNodes nodes;
    TDetachedView view;
    const TTree reader(nodes, view);
    for (auto& [name, version] : found) {
        // Counting has to look into each file, so it is done on request only. A file that cannot
        // be read stays in the list with -1.
        if (countNodes) {
            try {
                version.Nodes = static_cast<std::int64_t>(reader.CountFileNodes(version.Path));
            } catch (const EVornellError&) {
                version.Nodes = -1;
            }
        }
        versions.push_back(std::move(version));
    }
    return versions;
}

std::string FormatVersionTime(std::int64_t timeNs)
{
    const std::time_t t = static_cast<std::time_t>(FloorDiv(timeNs, kSecond));
    std::tm local = {};
    if (!localtime_r(&t, &local))
        return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The list must be newest first. Everything under an hour old is kept, then one per hour up to a
// day, one per day up to 30 days, one per week up to 365 days; the budget then cuts the older end.
// Returns what is to go.
std::vector<TVersion> VersionsToThin(
    const std::vector<TVersion>& versions, std::int64_t nowNs, std::int64_t budget)
{
    std::vector<TVersion> thinned;
    // The tier and the hour, day or week (of the days since the epoch, Mondays first) of each
    // version kept from an older tier; UTC, as the names are.
    std::set<std::pair<int, std::int64_t>> taken;
    std::int64_t total = 0;
    bool full = false;
    for (const TVersion& version : versions) {
        // Negative for a version dated in the future, which then counts as under an hour old.
        const std::int64_t age = nowNs - version.TimeNs;
        bool keep = age < kHour;
        if (!keep && age < 365 * kDay) {
            // Adding 3 days makes weeks begin on Monday, as the epoch was a Thursday: Sunday, day
            // 3, gives 6 / 7 = 0 and Monday, day 4, gives 7 / 7 = 1.
            const std::pair<int, std::int64_t> slot = age < kDay
                ? std::pair(1, FloorDiv(version.TimeNs, kHour))
                : age < 30 * kDay ? std::pair(2, FloorDiv(version.TimeNs, kDay))
                                  : std::pair(3, FloorDiv(version.TimeNs + 3 * kDay, 7 * kDay));
            // The insert succeeds for the first version met in a slot, which is its newest.
            keep = taken.insert(slot).second;
        }
        // The newest always stays: it is the state the last save replaced, however old.
        keep = keep || &version == &versions.front();
        // Once one does not fit, all older ones go, even small ones. With a budget of 100 and
        // sizes 60, 30, 20, 5 the first two stay; 20 would make 110, and 5 goes too. The test of
        // total lets the newest in at any size.
        if (keep && (full || (total > 0 && total + version.Size > budget)))
            full = true;
        if (keep && !full)
            total += version.Size;
        else
            thinned.push_back(version);
    }
    return thinned;
}

void ThinVersions(const std::string& folder, std::int64_t nowNs, std::int64_t budget)
{
    // A removal that fails throws and leaves the rest of the list in place.
    for (const TVersion& version : VersionsToThin(ListVersions(folder, false), nowNs, budget))
        RemoveQuickly(version.Path);
}

TVersionedSave SaveKeepingVersion(const TTree& tree, const std::string& fileName, TTreeNode* node,
    const std::string& dir, std::int64_t nowNs)
{
    TVersionedSave result;
    TKeepReplaced keep;
    // Only a file that is there is replaced: a new one gets no folder.
    struct stat st;
    // stat follows links, so a notebook reached through one counts as there.
    if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        try {
            if (dir.empty())
                throw EVornellError("No folder for earlier versions");
            // Folder is set only after the folder has been made; from here on a filled Folder is
            // the sign that a version is to be kept.
            const std::string folder = VersionFolder(dir, fileName);
            EnsurePrivateFolder(folder);
            keep.Folder = folder;
            keep.Stem = VersionStem;
            keep.Suffix = kVersionSuffix;
        } catch (const EVornellError& error) {
            // Trouble with the version is noted and the save goes on without one; an error of
            // SaveToFile itself reaches the caller.
            result.VersionError = error.what();
        }
    }
    result.Written = tree.SaveToFile(fileName, node, keep.Folder.empty() ? nullptr : &keep);
    result.KeptPath = keep.KeptPath;
    // The first error is the one reported; later ones do not replace it.
    if (result.VersionError.empty())
        result.VersionError = keep.Error;
    if (!keep.Folder.empty()) {
        try {
            // Runs after the save, so the version just kept is already in the folder and counts
            // towards the budget.
            ThinVersions(keep.Folder, nowNs, kVersionBudget);
        } catch (const EVornellError& error) {
            // The save is done; what is left to thin goes with the next one.
            if (result.VersionError.empty())
                result.VersionError = error.what();
        }
    }
    return result;
}

std::int64_t NowNs()
{
    // The system clock, because ages are reckoned against file times, which a steady clock could
    // not be compared with.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace vornell
