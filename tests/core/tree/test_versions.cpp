// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "tree/versions.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Times are nanoseconds in 64 bits. The cast comes first because 60 * 1000000000 would overflow a
// 32-bit int.
constexpr std::int64_t kMinute = std::int64_t(60) * 1000000000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kMiB = std::int64_t(1) << 20;
// A Wednesday noon, UTC.
constexpr std::int64_t kNow = std::int64_t(1714564800) * 1000000000;

// The word struct is needed, as the function stat hides the type of the same name. If the call
// fails, the failure is recorded and a zeroed status returned.
struct stat StatusOf(const fs::path& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Every file below dir, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& dir)
{
    // A set, so two listings compare equal whatever order the directory gives. A directory that
    // does not exist yields an empty one.
    std::set<std::string> files;
    if (fs::exists(dir))
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (!entry.is_directory())
                files.insert(fs::relative(entry.path(), dir).string());
    return files;
}

struct TKeepCase
{
    const char* Name;
    // Runs before the save and sets the scene, either by changing the target on disk or by
    // replacing one of the tree's file calls.
    std::function<void(const fs::path& target, TFileCalls& calls)> Prepare;
    bool ByLink; // the version is the replaced file itself
    bool InPlace; // the target keeps its inode
    // The message the save must fail with; empty when it must succeed.
    std::string Error;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const TKeepCase& c, std::ostream* out)
{
    *out << c.Name;
}

class VersionKeeping : public testing::TestWithParam<TKeepCase>
{
protected:
    void SetUp() override
    {
        // Gives the tree something to write that differs from the old content, so a completed save
        // can be told from one that left the target alone.
        Doc.Tree.AddChildNode(nullptr, "new", TTitleEdit::None);
        Target = Dir / "notes.qxt";
        WriteBytes(Target, "old content");
    }
    TTempDir Dir;
    TTempDir State;
    // Points the state directory into State, which must be declared first because members are
    // built in that order.
    TScopedEnvironment StateHome { "XDG_STATE_HOME", State.path().string() };
    TDoc Doc;
    fs::path Target;
};

TEST_P(VersionKeeping, KeepsTheReplacedBytesByLinkOrByCopy)
{
    const TKeepCase& c = GetParam();
    // Must come before the status and the listing are taken: a case may add a hard link, which
    // belongs to the state the save has to keep.
    c.Prepare(Target, Doc.Tree.FileCalls);
    const struct stat before = StatusOf(Target);
    const std::set<std::string> files = FilesBelow(Dir.path());

    TVersionedSave saved;
    std::string error;
    try {
        saved = SaveKeepingVersion(
            Doc.Tree, Target.string(), Doc.Nodes.GetFirstNode(), VersionsDirectory(), kNow);
    } catch (const EVornellError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, c.Error);
    // Holds for failed saves too: no temporary file may stay beside the notebook.
    EXPECT_EQ(FilesBelow(Dir.path()), files);
    const std::string folder = VersionFolder(VersionsDirectory(), Target.string());
    const std::vector<TVersion> versions = ListVersions(folder, true);
    // After a failure the target keeps its old bytes and no version appears. The folder is also
    // searched for files of any name, since ListVersions would pass over a half-made one.
    if (!c.Error.empty()) {
        EXPECT_EQ(ReadBytes(Target), "old content");
        EXPECT_TRUE(versions.empty());
        EXPECT_EQ(FilesBelow(folder), std::set<std::string>());
        return;
    }
    EXPECT_EQ(saved.VersionError, "");
    ASSERT_EQ(versions.size(), 1U);
    EXPECT_EQ(saved.KeptPath, versions[0].Path);
    EXPECT_EQ(ReadBytes(versions[0].Path), "old content");
    EXPECT_EQ(versions[0].Size, 11);
    // The version is dated by the replaced file's modification time, to the nanosecond, and not by
    // the time of the save.
    EXPECT_EQ(versions[0].TimeNs,
        std::int64_t(before.st_mtim.tv_sec) * 1000000000 + before.st_mtim.tv_nsec);
    EXPECT_NE(ReadBytes(Target), "old content");
    const struct stat after = StatusOf(Target);
    const struct stat version = StatusOf(versions[0].Path);
    // The same inode means that the version is a hard link to the replaced file; a copy has an
    // inode of its own.
    EXPECT_EQ(version.st_ino == before.st_ino, c.ByLink);
    EXPECT_EQ(after.st_ino == before.st_ino, c.InPlace);
    // The version adds no name to the file the notebook is now.
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(FilesBelow(folder).size(), 1U);

    // The next save is made as the first was: the version's link did not make it one in place.
    const TVersionedSave again = SaveKeepingVersion(
        Doc.Tree, Target.string(), Doc.Nodes.GetFirstNode(), VersionsDirectory(), kNow);
    // A hard link left on the target would make this save look like the case with other links and
    // turn it into one in place.
    EXPECT_EQ(StatusOf(Target).st_ino == after.st_ino, c.InPlace);
    // The tree did not change between the saves, so the second kept exactly the bytes it then
    // wrote again.
    EXPECT_EQ(ReadBytes(again.KeptPath), ReadBytes(Target));
}

void RenameFailsWith(TFileCalls& calls, int error)
{
    // The error is captured by value because the function is called after this helper has
    // returned. It sets errno itself, as a failing system call would.
    calls.Rename = [error](const char*, const char*) {
        errno = error;
        return -1;
    };
}

// The two flags are ByLink and then InPlace. EXDEV from rename makes the save write in place,
// while EACCES makes it fail. The last argument names each test after its case, so the names must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, VersionKeeping,
    testing::Values(TKeepCase { "Renamed", [](const fs::path&, TFileCalls&) {}, true, false, "" },
        TKeepCase { "NoLinkPossible",
            [](const fs::path&, TFileCalls& calls) {
                // Only the link fails, so the version becomes a copy while the target is still
                // replaced by a rename.
                calls.Link = [](const char*, const char*) {
                    errno = EXDEV;
                    return -1;
                };
            },
            false, false, "" },
        TKeepCase { "OtherHardLinksOfTheUsers",
            [](const fs::path& target, TFileCalls&) {
                // A rename would separate the two names, so the target is rewritten in place. A
                // version linked to it would change along with it, hence the copy.
                fs::create_hard_link(target, target.parent_path() / "other name.qxt");
            },
            false, true, "" },
        TKeepCase { "DirectoryNotWritable",
            [](const fs::path&, TFileCalls& calls) {
                // No new file can be put beside the notebook, which again leaves writing in place,
                // with a copy as the version.
                calls.DirectoryWritable = [](const std::string&) { return false; };
            },
            false, true, "" },
        TKeepCase { "RenameAcrossFileSystems",
            [](const fs::path&, TFileCalls& calls) { RenameFailsWith(calls, EXDEV); }, false, true,
            "" },
        TKeepCase { "SaveFails",
            [](const fs::path&, TFileCalls& calls) { FailWritesAfter(calls, 4, ENOSPC); }, false,
            false, "Disk full" },
        TKeepCase { "RenameFails",
            [](const fs::path&, TFileCalls& calls) { RenameFailsWith(calls, EACCES); }, false,
            false, "File access denied" }),
    [](const testing::TestParamInfo<TKeepCase>& info) { return std::string(info.param.Name); });

// The folder is worked out from the notebook's resolved path: other spellings and a symbolic link
// lead to the same one, an equal file name in another directory does not.
TEST(VersionFolders, KeepNotebooksApartAndStayInsideTheirFolder)
{
    TTempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    WriteBytes(dir / "a/notes.qxt", "x");
    fs::create_symlink(dir / "a/notes.qxt", dir / "link.qxt");
    // Need not exist, as only names are compared here.
    const std::string versions = "/state/versions";
    const std::string a = VersionFolder(versions, (dir / "a/notes.qxt").string());
    EXPECT_NE(a, VersionFolder(versions, (dir / "b/notes.qxt").string()));
    EXPECT_EQ(a, VersionFolder(versions, (dir / "b/../a/./notes.qxt").string()));
    EXPECT_EQ(a, VersionFolder(versions, (dir / "link.qxt").string()));
    EXPECT_TRUE(a.starts_with(versions + "/notes.qxt-"));
    // Names that could leave the folder, hide it, exceed a name's length or hold bytes outside the
    // plain set.
    const std::string names[]
        = { "..", ".hidden.qxt", "my notes \xe2\x9c\x93.qxt", std::string(300, 'n'), "a\\b*?.qxt" };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string folder = VersionFolder(versions, (dir / name).string());
        // Fatal, since the substr below relies on this prefix.
        ASSERT_TRUE(folder.starts_with(versions + "/"));
        const std::string own = folder.substr(versions.size() + 1);
        // No slash is among the allowed characters, so the result is a single folder directly
        // below the versions directory.
        EXPECT_EQ(own.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789._-"),
            std::string::npos);
        // Rules out a hidden folder as well as the names for the directory itself and its parent.
        EXPECT_NE(own[0], '.');
        // The name of 300 letters has to be cut to meet this limit of 81 bytes.
        EXPECT_LE(own.size(), 64U + 17U);
    }
}

struct TThinCase
{
    const char* Name;
    // Each version's age and size in MiB, newest first.
    std::vector<std::pair<std::int64_t, std::int64_t>> Versions;
    // The indices thinned.
    std::vector<std::size_t> Thinned;
};

TEST(VersionThinning, KeepsTheTiersWithinTheBudget)
{
    // Ages count back from Wednesday noon. In the case of days, 2 days and 2 days and an hour are
    // both Monday, at 12:00 and 11:00, so the older one, index 2, goes.
    const TThinCase cases[] = {
        { "every version of the last hour", { { 0, 1 }, { 10 * kMinute, 1 }, { 59 * kMinute, 1 } },
            {} },
        // Noon now: 9:10 and 9:40 share an hour, 8:30 has its own.
        { "the newest of each hour for a day",
            { { 0, 1 }, { 2 * kHour + 20 * kMinute, 1 }, { 2 * kHour + 50 * kMinute, 1 },
                { 3 * kHour + 30 * kMinute, 1 }, { 23 * kHour, 1 } },
            { 2 } },
        { "the newest of each day for 30 days",
            { { 0, 1 }, { 2 * kDay, 1 }, { 2 * kDay + kHour, 1 }, { 3 * kDay, 1 },
                { 29 * kDay, 1 } },
            { 2 } },
        // The Wednesday 35 days back and the Monday before it share a week; the Sunday before
        // that has one of its own.
        { "the newest of each week for a year",
            { { 0, 1 }, { 35 * kDay, 1 }, { 37 * kDay, 1 }, { 38 * kDay, 1 }, { 364 * kDay, 1 } },
            { 2 } },
        { "nothing older than a year", { { 0, 1 }, { 366 * kDay, 1 }, { 400 * kDay, 1 } },
            { 1, 2 } },
        { "the newest stays however old", { { 500 * kDay, 1 }, { 600 * kDay, 1 } }, { 1 } },
        { "the oldest go beyond the budget",
            { { 0, 120 }, { kMinute, 70 }, { 2 * kMinute, 20 }, { 3 * kMinute, 1 } }, { 2, 3 } },
        { "a newest version larger than the budget stays alone",
            { { 0, 300 }, { kMinute, 1 }, { 2 * kHour, 1 } }, { 1, 2 } },
    };
    for (const TThinCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TVersion> versions;
        // Each version's path is its index in the list, which lets the result be read back as
        // indices below.
        for (const auto& [age, size] : c.Versions)
            versions.push_back({ std::to_string(versions.size()), kNow - age, size * kMiB, -1 });
        std::vector<std::size_t> thinned;
        // With 200 MiB allowed, 120 and 70 make 190 and stay. The next 20 would make 210, so it
        // goes, and so does the 1 after it although it would still fit: nothing older than the
        // first one over the budget is kept.
        for (const TVersion& version : VersionsToThin(versions, kNow, std::int64_t(200) * kMiB))
            thinned.push_back(std::stoul(version.Path));
        EXPECT_EQ(thinned, c.Thinned);
    }
}

// The tiers on the folder, with versions kept by saves whose clock the test sets.
TEST(VersionThinning, ThinsTheFolderAfterEachSave)
{
    // The notebook and the versions lie in separate directories, and the path of the versions is
    // passed in, so no environment variable is needed.
    TTempDir dir;
    TTempDir state;
    TDoc doc;
    doc.Tree.AddChildNode(nullptr, "n", TTitleEdit::None);
    const fs::path target = dir / "notes.qxt";
    const std::string folder = VersionFolder((state / "versions").string(), target.string());
    // Each save replaces bytes written a minute before it.
    const std::int64_t ages[] = { 50 * kHour, 49 * kHour, 26 * kHour, 3 * kHour, 170 * kMinute };
    // Written times in the order of the saves, so kept[0] is the oldest, while the listing runs
    // newest first.
    std::vector<std::int64_t> kept;
    for (const std::int64_t age : ages) {
        const std::int64_t written = kNow - age;
        WriteBytes(target, "state " + std::to_string(age));
        // Access and modification time, in whole seconds so that they match written exactly. They
        // must be set after the write, which would otherwise date the file now.
        const timespec times[] = { { written / 1000000000, 0 }, { written / 1000000000, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
        const TVersionedSave saved = SaveKeepingVersion(doc.Tree, target.string(),
            doc.Nodes.GetFirstNode(), (state / "versions").string(), written + kMinute);
        EXPECT_EQ(saved.VersionError, "");
        kept.push_back(written);
    }
    // Reads the folder again at each call and returns the times in the order listed; the nodes are
    // not needed and not counted.
    const auto listed = [&] {
        std::vector<std::int64_t> times;
        for (const TVersion& version : ListVersions(folder, false))
            times.push_back(version.TimeNs);
        return times;
    };
    // The fourth save found the first two on one day (April 29) a day later.
    EXPECT_EQ(listed(), (std::vector<std::int64_t> { kept[4], kept[3], kept[2], kept[1] }));
    // Now 9:00 shares its hour with the newest, 9:10.
    ThinVersions(folder, kNow, kVersionBudget);
    EXPECT_EQ(listed(), (std::vector<std::int64_t> { kept[4], kept[2], kept[1] }));
}

TEST(VersionListing, TakesOnlyVersionsAndCountsTheirNodes)
{
    TTempDir folder;
    // A notebook of four nodes, the count expected below.
    const std::string garden = ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt");
    WriteBytes(folder / "20240501-120000.000000001.qxt", garden);
    // Has the time of the one above plus a counter. It is listed before that one, as the newer,
    // and its bad level makes it unreadable.
    WriteBytes(folder / "20240501-120000.000000001-1.qxt", "<node>\r\nx\r\nbad level\r\n");
    WriteBytes(folder / "20240430-080000.500000000.qxt", "");
    // Each misses the pattern in one way: no time at all, no fraction of a second, a temporary
    // name, something after the extension, or a letter within the date.
    for (const char* other : { "notes.qxt", "20240501-120000.qxt", ".version.vornell-abc123",
             "20240501-120000.000000001-1.qxt.damaged", "2024x501-120000.000000001.qxt" })
        WriteBytes(folder / other, garden);
    // Its name fits the pattern, but a directory is not a version.
    fs::create_directory(folder / "20240502-120000.000000001.qxt");

    const std::vector<TVersion> versions = ListVersions(folder.path().string(), true);
    std::vector<std::string> names;
    std::vector<std::int64_t> nodes;
    for (const TVersion& version : versions) {
        names.push_back(fs::path(version.Path).filename().string());
        nodes.push_back(version.Nodes);
    }
    EXPECT_EQ(names,
        (std::vector<std::string> { "20240501-120000.000000001-1.qxt",
            "20240501-120000.000000001.qxt", "20240430-080000.500000000.qxt" }));
    // The unreadable file is still listed, with -1 as its count, and the empty file counts as one
    // node.
    EXPECT_EQ(nodes, (std::vector<std::int64_t> { -1, 4, 1 }));
    // The time comes from the name, noon UTC and one nanosecond, as the file itself was written
    // only just now.
    EXPECT_EQ(versions[1].TimeNs, kNow + 1);
    EXPECT_EQ(versions[1].Size, static_cast<std::int64_t>(garden.size()));
}

} // namespace
} // namespace vornell::test
