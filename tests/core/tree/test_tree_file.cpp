// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "tree/file_io.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Includes its line end, so that records can be joined without further separators. Tests that need
// a different line end after the marker spell it out themselves.
const std::string kEnd = "<end node> 5P9i0s8y19Z\r\n";

// The level is passed as text, so that malformed numbers can be written too. The article must
// bring its own line ends, as the end marker follows it directly; an article with text is saved
// with one blank line after it, so "a" is written as "a\r\n\r\n".
std::string Record(
    const std::string& title, const std::string& level, const std::string& article = "")
{
    return "<node>\r\n" + title + "\r\n" + level + "\r\n" + article + kEnd;
}

// Garden, built as the user would have it before saving.
void BuildGarden(TDoc& doc)
{
    // Goes through the commands of TTree rather than adding nodes directly. Roses is left without
    // an article on purpose of the layout: the saved form must cover records with no text, one
    // line and two lines.
    TTree& t = doc.Tree;
    TTreeNode* garden = t.AddChildNode(nullptr, "Garden", TTitleEdit::None);
    t.SetArticle(garden, TStringList { "Plan for spring" });
    TTreeNode* roses = t.AddChildNode(garden, "Roses", TTitleEdit::None);
    TTreeNode* pruning = t.AddChildNode(roses, "Pruning", TTitleEdit::None);
    t.SetArticle(pruning, TStringList { "March" });
    TTreeNode* tulips = t.AddChildNode(garden, "Tulips", TTitleEdit::None);
    t.SetArticle(tulips, TStringList { "Plant in October", "Buy bulbs" });
}

TEST(TreeFile, GardenIsWrittenByteForByte)
{
    TTempDir dir;
    TDoc doc;
    BuildGarden(doc);
    doc.Tree.SaveToFile((dir / "out.qxt").string(), doc.Nodes.GetFirstNode());
    // Compares raw bytes, so line ends, the blank line after an article and the header count as
    // much as the text.
    EXPECT_EQ(ReadBytes(dir / "out.qxt"), ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
}

TEST(TreeFile, GardenIsReadWithTheRootNamedAfterTheFile)
{
    TTempDir dir;
    const std::string original = ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt");
    WriteBytes(dir / "garden.qxt", original);
    TDoc doc;
    doc.Tree.LoadFromFile((dir / "garden.qxt").string(), nullptr);
    // The top node takes its title from the file name without the extension, so "garden" replaces
    // the "Garden" stored in the first record. Its article still comes from the file.
    EXPECT_EQ(Dump(doc.Tree),
        "garden [Plan for spring\\r\\n]\n"
        "  Roses\n"
        "    Pruning [March\\r\\n]\n"
        "  Tulips [Plant in October\\r\\nBuy bulbs\\r\\n]\n");
    TTreeNode* root = doc.Nodes.GetFirstNode();
    EXPECT_EQ(doc.View.Selected(), root);
    EXPECT_TRUE(doc.View.IsExpanded(root));

    // Saved again, only the root's title differs from the original.
    doc.Tree.SaveToFile((dir / "again.qxt").string(), root);
    std::string expected = original;
    // Replaces only the first match, which is the title in the first record. Both spellings have
    // six bytes, so nothing behind it shifts.
    expected.replace(expected.find("Garden"), 6, "garden");
    EXPECT_EQ(ReadBytes(dir / "again.qxt"), expected);
}

struct TReadCase
{
    // Name becomes the test's name in GoogleTest and may hold only letters and digits. Expected is
    // the dump of the tree even when Error is set, because the nodes read before the failure stay
    // in the document. An empty Error means that loading succeeds.
    const char* Name;
    std::string Bytes;
    std::string Expected;
    std::string Error;
};

// GoogleTest finds this by argument lookup and prints the case name instead of a dump of the
// struct's bytes.
void PrintTo(const TReadCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TreeFileReading : public testing::TestWithParam<TReadCase>
{
};

TEST_P(TreeFileReading, GivesTheStatedTree)
{
    const TReadCase& c = GetParam();
    TTempDir dir;
    WriteBytes(dir / "f.qxt", c.Bytes);
    TDoc doc;
    // Stays empty unless a EVornellError is caught, so one comparison covers success and failure.
    // The tree is compared after both.
    std::string error;
    try {
        doc.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
    } catch (const EVornellError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(Dump(doc.Tree), c.Expected);
}

// Loading does not depend on this line, as NoHeaderReadsTheSame shows, but a saved file starts
// with it.
const std::string H = "<qx-Vornell version 0.9>\r\n";

// Levels are clamped to what the tree allows. With a at level 1, a record of level 3 becomes a's
// child at level 2, so the following record of level 2 is its sibling. A level of 0 or below after
// the first record lands directly under the root. Thirty-two zeros and a 7 are cut after 32
// characters and read as 0, so b ends up beside a rather than below it. A record cut off before
// its level also lands under the root, with no article.
INSTANTIATE_TEST_SUITE_P(Cases, TreeFileReading,
    testing::Values(TReadCase { "EmptyFile", "", "f\n", "" },
        TReadCase { "PlainText", "just some text\r\nno records\r\n", "f\n", "" },
        TReadCase { "NoHeaderReadsTheSame", Record("r", "0", "a\r\n\r\n") + Record("c", "1"),
            "f [a\\r\\n]\n  c\n", "" },
        TReadCase { "TextBeforeAndBetweenRecordsIgnored",
            "other header\r\nnoise\r\n" + Record("r", "0") + "stray\r\n\r\n" + Record("c", "1")
                + "\r\n\r\n\r\n",
            "f\n  c\n", "" },
        TReadCase { "LevelWithBlanksAndWords",
            H + Record("r", "0") + Record("a", "1") + "<node>\r\nb\r\n\r\n\r\n   2 extra\r\n"
                + kEnd,
            "f\n  a\n    b\n", "" },
        TReadCase { "LevelGluedToWordsFails",
            H + Record("r", "0") + Record("a", "1") + Record("b", "2extra") + Record("c", "1"),
            "f\n  a\n", "Invalid numeric input" },
        TReadCase { "HexAndPascalNumbersFail", H + Record("r", "0") + Record("a", "0x1"), "f\n",
            "Invalid numeric input" },
        TReadCase { "DoubleSignFails", H + Record("r", "0") + Record("a", "+-1"), "f\n",
            "Invalid numeric input" },
        TReadCase { "LevelBeyond32BitsFails", H + Record("r", "0") + Record("a", "2147483648"),
            "f\n", "Invalid numeric input" },
        TReadCase { "Only32CharactersOfALevelAreTaken",
            H + Record("r", "0") + Record("a", "1") + Record("b", std::string(32, '0') + "7"),
            "f\n  a\n  b\n", "" },
        TReadCase { "SignedLevels", H + Record("r", "0") + Record("a", "+1") + Record("b", "+2"),
            "f\n  a\n    b\n", "" },
        TReadCase { "TooDeepRecordBecomesChildOfPrevious",
            H + Record("r", "0") + Record("a", "1") + Record("b", "3") + Record("c", "2"),
            "f\n  a\n    b\n    c\n", "" },
        TReadCase { "RecordClimbingAboveTheTopStaysInside",
            H + Record("r", "0") + Record("a", "1") + Record("b", "0") + Record("c", "-2147483648"),
            "f\n  a\n  b\n  c\n", "" },
        TReadCase { "EndMarkerInsideArticleEndsIt",
            H + Record("r", "0", "one\r\n" + kEnd + "two\r\n\r\n") + Record("c", "1"),
            "f [one\\r\\n]\n  c\n", "" },
        TReadCase { "TrailingBlankLinesAndBlankArticles",
            H + Record("r", "0", "text\r\n \r\n\t\r\n\r\n") + Record("c", "1", " \r\n\r\n"),
            "f [text\\r\\n]\n  c\n", "" },
        TReadCase { "LoneLineFeedsStayInLines",
            H + Record("r", "0") + Record("a\nb", "1", "x\ny\r\n\r\n"), "f\n  a\nb [x\\ny\\r\\n]\n",
            "" },
        TReadCase { "LineFeedOnlyFileIsOneLine",
            "<qx-Vornell version 0.9>\n<node>\nr\n0\n<end node> 5P9i0s8y19Z\n", "f\n", "" },
        TReadCase { "LoneCarriageReturnsEndLines",
            "<node>\rr\r0\rart\r\r<end node> 5P9i0s8y19Z\r<node>\rc\r1\r" + kEnd,
            "f [art\\r\\n]\n  c\n", "" },
        TReadCase { "Byte26EndsTheFile",
            H + Record("r", "0") + Record("a", "1") + "\x1a" + Record("b", "1"), "f\n  a\n", "" },
        TReadCase { "CutOffAfterNodeMarker", H + Record("r", "0") + Record("a", "1") + "<node>\r\n",
            "f\n  a\n  \n", "" },
        TReadCase { "CutOffAfterTitle", H + Record("r", "0") + Record("a", "1") + "<node>\r\nt",
            "f\n  a\n  t\n", "" },
        TReadCase { "CutOffInsideArticleLosesTheLastLine",
            H + Record("r", "0") + Record("a", "1") + "<node>\r\nt\r\n2\r\nkept\r\nlost",
            "f\n  a\n    t [kept\\r\\n]\n", "" },
        TReadCase { "CutOffDoesNotInheritThePreviousRecord",
            H + Record("r", "0") + Record("a", "1", "aa\r\n\r\n") + "<node>\r\nt\r\n",
            "f\n  a [aa\\r\\n]\n  t\n", "" }),
    [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.Name); });

TEST(TreeFile, ImportAttachesUnderTheNodeAndClimbsNoHigherThanTheNewTop)
{
    TTempDir dir;
    // Levels in the file count from the imported top node. That node lands at level 2 of the
    // document, below root and a, so y at -1 comes to level 1, as a child of root. For z, 2 - 5 is
    // -3, which no node can have, and it becomes a child of the imported top node instead.
    WriteBytes(dir / "part.qxt",
        H + Record("p", "0", "top\r\n\r\n") + Record("x", "1") + Record("y", "-1")
            + Record("z", "-5"));
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root", TTitleEdit::None);
    TTreeNode* a = doc.Tree.AddChildNode(root, "a", TTitleEdit::None);
    doc.Tree.AddChildNode(a, "a1", TTitleEdit::None);
    doc.Tree.LoadFromFile((dir / "part.qxt").string(), a);
    // y climbs to the attach node's parent (root); z would climb above the document and stays
    // inside the imported subtree.
    EXPECT_EQ(Dump(doc.Tree),
        "root\n"
        "  a\n"
        "    a1\n"
        "    part [top\\r\\n]\n"
        "      x\n"
        "      z\n"
        "  y\n");
    // The selection goes to the top of the imported part, not to the node it was attached to or to
    // the last one read.
    EXPECT_EQ(doc.View.Selected()->Text(), "part");
}

// A drag with Shift onto a top-level node, or moving a node left from under a later top-level
// node, gives the document more than one top-level node: saving the root keeps them all, and
// clearing the document removes them all.
TEST(TreeFile, TopLevelNodesAfterTheRootAreSavedAndCleared)
{
    TTempDir dir;
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root", TTitleEdit::None);
    doc.Tree.AddChildNode(root, "child", TTitleEdit::None);
    TTreeNode* second = doc.Tree.AddChildNode(nullptr, "second", TTitleEdit::None);
    doc.Tree.AddChildNode(second, "below second", TTitleEdit::None);
    const std::string path = (dir / "doc.qxt").string();
    doc.Tree.SaveToFile(path, root);
    // The file has room for one node at level 0, so the later top-level node is written at level 1
    // and its child at 2, as if it hung below the root.
    EXPECT_EQ(ReadBytes(path),
        H + Record("root", "0") + Record("child", "1") + Record("second", "1")
            + Record("below second", "2"));
    // A subtree below the root is written alone.
    doc.Tree.SaveToFile((dir / "child.qxt").string(), second);
    // Levels count from the node that is saved: "second" is 0 and its child 1 here, against 1 and
    // 2 in the save of the whole document. The first top-level node is not written along with it.
    EXPECT_EQ(
        ReadBytes(dir / "child.qxt"), H + Record("second", "0") + Record("below second", "1"));

    // Emptied first, so that the dump below shows what came from the file and nothing left over
    // from before.
    doc.Tree.ClearTree();
    // Read back, the later top-level node is the root's last child: nothing is lost.
    doc.Tree.LoadFromFile(path, nullptr);
    EXPECT_EQ(Dump(doc.Tree),
        "doc\n"
        "  child\n"
        "  second\n"
        "    below second\n");
}

TEST(TreeFile, MissingFileLeavesTheNewTopNode)
{
    TDoc doc;
    try {
        // The top node is made and named before the file is read, so it remains after the error.
        // Callers that catch the error find a document with one empty node, not an empty document.
        doc.Tree.LoadFromFile("/nonexistent/dir/missing.qxt", nullptr);
        FAIL() << "no error";
    } catch (const EVornellError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(Dump(doc.Tree), "missing\n");
}

// Another program truncates the file after it was opened: what is read ends short of the size
// the file had, which is an I/O error, never a crash.
TEST(TreeFile, FileShrinkingWhileReadIsAnIoError)
{
    TTempDir dir;
    WriteBytes(dir / "f.qxt", ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
    TDoc doc;
    // The counter lives in the lambda, hence the mutable. The first call hands out at most 30
    // bytes, which covers the 26 bytes of the header line and the start of the first record; later
    // calls return 0, as read does at the end of a file.
    doc.Tree.FileCalls.Read = [calls = 0](int fd, void* buffer, std::size_t count) mutable {
        return ++calls == 1 ? ::read(fd, buffer, std::min<std::size_t>(count, 30)) : 0;
    };
    try {
        doc.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        FAIL() << "no error";
    } catch (const EVornellError& e) {
        // 5 is EIO on Linux. A read that returns 0 sets no errno, so the loader has to notice the
        // short count and choose this error itself.
        EXPECT_STREQ(e.what(), "I/O error 5");
    }
    // Nothing from the partial data may show up as nodes; just the top node named after the file
    // is there.
    EXPECT_EQ(Dump(doc.Tree), "f\n");
}

class TreeFileSaving : public testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test of this fixture, so each starts with an unsaved garden and an
        // existing file whose content is easy to tell from a saved one.
        BuildGarden(Doc);
        WriteBytes(Dir / "old.qxt", "old content");
    }

    // Turns the outcome into text, empty on success, so that a test can state it in one line.
    // Exceptions of other types are not caught and fail the test.
    std::string SaveError(const fs::path& path)
    {
        try {
            Doc.Tree.SaveToFile(path.string(), Doc.Nodes.GetFirstNode());
        } catch (const EVornellError& e) {
            return e.what();
        }
        return "";
    }

    TTempDir Dir;
    TDoc Doc;
};

// What makes a file the same file, apart from its content.
struct TIdentity
{
    // A save that replaces the file by rename gives it a new inode, while writing in place keeps
    // it. The other members must survive both ways.
    ino_t Inode;
    nlink_t Links;
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
    std::map<std::string, std::string> Attributes;

    // Compares member by member, attributes included, so a new member is covered by the tests
    // without further code.
    bool operator==(const TIdentity&) const = default;
};

// The mode is printed in octal, as permissions are usually read. The stream keeps its number base,
// so it is set back to decimal for whatever is printed next.
void PrintTo(const TIdentity& id, std::ostream* out)
{
    *out << "inode " << id.Inode << ", " << id.Links << " links, owner " << id.Owner << ':'
         << id.Group << ", mode " << std::oct << id.Mode << std::dec;
    for (const auto& [name, value] : id.Attributes)
        *out << ", " << name << '=' << testing::PrintToString(value);
}

TIdentity IdentityOf(const fs::path& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    // stat follows symbolic links, so this describes the file behind one. The mask drops the file
    // type and keeps the permission bits with set-user-ID, set-group-ID and sticky.
    TIdentity id { st.st_ino, st.st_nlink, st.st_uid, st.st_gid, st.st_mode & 07777, {} };
    std::string names(4096, '\0');
    const ssize_t size = listxattr(path.c_str(), names.data(), names.size());
    // listxattr fills the buffer with names that each end in a zero byte, so reading from pos
    // yields one name and the step is its length plus one. A negative size, as from a file system
    // without attributes, skips the loop and leaves the map empty.
    for (std::size_t pos = 0; size > 0 && pos < static_cast<std::size_t>(size);) {
        const std::string name = names.c_str() + pos;
        pos += name.size() + 1;
        std::string value(4096, '\0');
        const ssize_t length = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        // Cuts the buffer to the bytes received, so that equal values compare equal. The length is
        // needed because a value may contain zero bytes, as an ACL does.
        value.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        id.Attributes[name] = value;
    }
    return id;
}

// Every file below dir, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& dir)
{
    // A set, because the order of directory iteration is unspecified and two listings must be
    // comparable. Directories themselves are left out, so a leftover file shows up but an empty
    // directory does not.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), dir).string());
    }
    return files;
}

// The binary form of an access ACL as the kernel keeps it in system.posix_acl_access:
// owner rw, user 12345 r, owning group r, mask r, others nothing.
std::string AccessAcl()
{
    // One entry takes eight bytes: two for the tag, two for the permissions, four for the user or
    // group id. memcpy places them without any padding or alignment concerns.
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &tag, 2);
        std::memcpy(bytes.data() + 2, &perm, 2);
        std::memcpy(bytes.data() + 4, &id, 4);
        return bytes;
    };
    // The version number takes four bytes and five entries of eight follow, 44 bytes in total. The
    // kernel wants the entries in this order and requires a mask once a named user is present.
    // Entries that name nobody carry ~0u as their id.
    const std::uint32_t version = 2;
    std::string acl(4, '\0');
    std::memcpy(acl.data(), &version, 4);
    return acl + entry(0x01, 6, ~0u) + entry(0x02, 4, 12345) + entry(0x04, 4, ~0u)
        + entry(0x10, 4, ~0u) + entry(0x20, 0, ~0u);
}

struct TSaveTarget
{
    // Error is the expected message, empty when the save succeeds. When an error is expected, the
    // inode must be unchanged whatever SameInode says.
    const char* Name;
    std::string FileName;
    // Prepares the target and the file calls; an empty answer runs the case, any other is the
    // reason to skip it.
    std::function<std::string(const fs::path& target, TFileCalls& calls)> Prepare;
    bool SameInode; // written in place, so that other names and open handles see the new content
    std::string Error;
    // Needs a test run as root, since only a privileged process can take on another user's id.
    // Prepare has to skip the case otherwise.
    bool AsOtherUser = false;
};

void PrintTo(const TSaveTarget& c, std::ostream* out)
{
    *out << c.Name;
}

class TreeFileSavingTargets : public testing::TestWithParam<TSaveTarget>
{
protected:
    void SetUp() override { BuildGarden(Doc); }

    // Saves in a child process that runs as user 12345, primary group 34567, also in group
    // 23456; answers the error text.
    std::string SaveAsOtherUser(const fs::path& target)
    {
        // The child has its own copy of memory, so its error text cannot reach the parent through
        // a variable and travels through this pipe instead.
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const gid_t groups[] = { 23456 };
            std::string error = "cannot switch user";
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. If a step fails, the preset error text is sent and the comparison in the
            // test fails.
            if (setgroups(1, groups) == 0 && setgid(34567) == 0 && setuid(12345) == 0) {
                error.clear();
                try {
                    Doc.Tree.SaveToFile(target.string(), Doc.Nodes.GetFirstNode());
                } catch (const EVornellError& e) {
                    error = e.what();
                }
            }
            const ssize_t written = ::write(pipeFds[1], error.data(), error.size());
            // _exit skips destructors and exit handlers. A normal exit could remove the temporary
            // directories the parent still uses and print the test output a second time.
            _exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
        }
        ::close(pipeFds[1]);
        // The parent has closed its own writing end by now. Otherwise read would keep waiting for
        // data after the child has gone, as the pipe would still have a writer.
        std::string error;
        char buffer[256];
        for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            error.append(buffer, static_cast<std::size_t>(got));
        ::close(pipeFds[0]);
        int status = 0;
        // Waits only after the pipe is drained, so that a child with a long text cannot block on a
        // full pipe while the parent waits for it. It also collects the exit status, which tells
        // whether the text was written in full.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return error;
    }

    TTempDir Dir;
    // State must be declared before StateHome, whose initializer asks for its path. Pointing the
    // state directory at an empty temporary one lets the test see anything a save leaves there and
    // keeps it out of the user's own.
    TTempDir State;
    TScopedEnvironment StateHome { "XDG_STATE_HOME", State.path().string() };
    TDoc Doc;
};

TEST_P(TreeFileSavingTargets, KeepContentIdentityAndLeaveNothingBehind)
{
    const TSaveTarget& c = GetParam();
    const fs::path target = Dir / c.FileName;
    WriteBytes(target, "old content");
    // Prepare runs before the identity and the file list are taken, because it changes modes,
    // owners and links itself. Those changes belong to the state the save must keep.
    if (const std::string skip = c.Prepare(target, Doc.Tree.FileCalls); !skip.empty())
        GTEST_SKIP() << skip;
    const TIdentity before = IdentityOf(target);
    const std::set<std::string> files = FilesBelow(Dir.path());

    std::string error;
    if (c.AsOtherUser) {
        error = SaveAsOtherUser(target);
    } else {
        try {
            Doc.Tree.SaveToFile(target.string(), Doc.Nodes.GetFirstNode());
        } catch (const EVornellError& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, c.Error);
    // There is no third outcome: either the whole new document or the whole old content, never a
    // part of one.
    EXPECT_EQ(ReadBytes(target),
        c.Error.empty() ? ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt") : "old content");
    TIdentity after = IdentityOf(target);
    // A successful replacement must really have brought a new inode. The old number is then copied
    // in, so that the single comparison below still covers links, owner, mode and attributes.
    if (!c.SameInode && c.Error.empty()) {
        EXPECT_NE(after.Inode, before.Inode);
        after.Inode = before.Inode;
    }
    EXPECT_EQ(after, before);
    // Temporary files and copies of the old content must be gone after success and after failure,
    // both beside the target and in the state directory. Links made by Prepare are in both lists.
    EXPECT_EQ(FilesBelow(Dir.path()), files);
    EXPECT_EQ(FilesBelow(State.path()), std::set<std::string>());
}

// For cases that need no preparation; the empty answer means that the case runs.
std::string Ready(const fs::path&, TFileCalls&)
{
    return "";
}

std::string FailWriteAfter40Bytes(TFileCalls& calls)
{
    // The limit falls inside the first record: 26 bytes of header line, 8 of the node marker and 6
    // of "Garden" make 40. By then part of the new document has been written, so the old content
    // is at risk.
    FailWritesAfter(calls, 40, ENOSPC);
    return "";
}

std::string RenameFailsWith(TFileCalls& calls, int error)
{
    // errno is set inside the replacement, when the save calls it, because calls made in between
    // could overwrite an earlier value. The empty string returned below lets Prepare pass it
    // straight on.
    calls.Rename = [error](const char*, const char*) {
        errno = error;
        return -1;
    };
    return "";
}

// SameInode tells which way a case must go. Replacement by rename is expected for ordinary files;
// writing in place where a second name, an unwritable directory or a refused rename rules that
// out. FailurePartWay has false but expects an error, so the old inode must still be there. The
// long name has 246 + 4 = 250 bytes, close to the usual limit of 255, so a temporary name cannot
// simply be the target's name with a long suffix.
INSTANTIATE_TEST_SUITE_P(Cases, TreeFileSavingTargets,
    testing::Values(TSaveTarget { "PlainFile", "old.qxt", Ready, false, "" },
        TSaveTarget { "ModeKept", "old.qxt",
            [](const fs::path& target, TFileCalls&) {
                fs::permissions(target, fs::perms(0640));
                return std::string();
            },
            false, "" },
        TSaveTarget { "TwoHardLinks", "old.qxt",
            [](const fs::path& target, TFileCalls&) {
                // Replacing one name by rename would leave the other pointing at the old content.
                // The link count in the identity would drop from 2 to 1 as well.
                fs::create_hard_link(target, target.parent_path() / "other name.qxt");
                return std::string();
            },
            true, "" },
        TSaveTarget { "OwnerAndGroupOfAnotherUser", "old.qxt",
            [](const fs::path& target, TFileCalls&) {
                // Without root, chown to a foreign user fails, so the case could not be set up.
                if (geteuid() != 0)
                    return std::string("only root can give a file to another user");
                EXPECT_EQ(chown(target.c_str(), 12345, 23456), 0);
                return std::string();
            },
            false, "" },
        // Saved by its owner, who is in the file's group but has another primary group.
        TSaveTarget { "GroupKeptForANonRootOwner", "old.qxt",
            [](const fs::path& target, TFileCalls&) {
                if (geteuid() != 0)
                    return std::string("only root can run the save as another user");
                // The saving user owns the file, and 23456 is one of its supplementary groups. A
                // new file would normally get its primary group 34567; an owner may change a file
                // to a group it belongs to, so the old group can be kept without root.
                EXPECT_EQ(chown(target.c_str(), 12345, 23456), 0);
                // The temporary directory belongs to the user running the tests. User 12345 needs
                // write permission in it to create a file and rename it over the target.
                fs::permissions(target.parent_path(), fs::perms(0777));
                return std::string();
            },
            false, "", true },
        TSaveTarget { "ExtendedAttributesAndAcl", "old.qxt",
            [](const fs::path& target, TFileCalls&) {
                // Not every file system supports user attributes or ACLs. The error text then
                // becomes the reason for skipping, which differs from a failed save.
                if (setxattr(target.c_str(), "user.vornell", "kept", 4, 0) != 0)
                    return "no user extended attributes here: " + std::string(strerror(errno));
                const std::string acl = AccessAcl();
                if (setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0)
                    != 0)
                    return "no ACLs here: " + std::string(strerror(errno));
                return std::string();
            },
            false, "" },
        TSaveTarget { "DirectoryNotWritable", "old.qxt",
            [](const fs::path&, TFileCalls& calls) {
                // The answer is faked because root may write to a directory whatever its
                // permission bits say, so changing the mode would have no effect in a test run as
                // root.
                calls.DirectoryWritable = [](const std::string&) { return false; };
                return std::string();
            },
            true, "" },
        TSaveTarget { "NameOf250Bytes", std::string(246, 'n') + ".qxt", Ready, false, "" },
        TSaveTarget { "RenameBusy", "old.qxt",
            [](const fs::path&, TFileCalls& calls) { return RenameFailsWith(calls, EBUSY); }, true,
            "" },
        TSaveTarget { "RenameAcrossFileSystems", "old.qxt",
            [](const fs::path&, TFileCalls& calls) { return RenameFailsWith(calls, EXDEV); }, true,
            "" },
        TSaveTarget { "FailurePartWay", "old.qxt",
            [](const fs::path&, TFileCalls& calls) { return FailWriteAfter40Bytes(calls); }, false,
            "Disk full" },
        // Written in place: the old content comes back from its copy.
        TSaveTarget { "FailurePartWayInPlace", "old.qxt",
            [](const fs::path& target, TFileCalls& calls) {
                // The second name forces the save to write in place, where the old content is
                // overwritten before the failure comes.
                fs::create_hard_link(target, target.parent_path() / "other.qxt");
                return FailWriteAfter40Bytes(calls);
            },
            true, "Disk full" },
        TSaveTarget { "FailurePartWayInPlaceWithTheCopyAside", "old.qxt",
            [](const fs::path&, TFileCalls& calls) {
                // With the directory reported as unwritable, the copy of the old content cannot go
                // beside the target. The check of the state directory then shows that it is
                // removed after the restore.
                calls.DirectoryWritable = [](const std::string&) { return false; };
                return FailWriteAfter40Bytes(calls);
            },
            true, "Disk full" }),
    [](const testing::TestParamInfo<TSaveTarget>& info) { return std::string(info.param.Name); });

// A document of some megabytes goes to the disk in several pieces, each started on its way
// before the rest is written: every piece lands at its place, by rename and in place, and a
// failure in a later piece still restores the old content.
TEST(TreeFileSavingInPieces, WritesEveryPieceByteForByteAndRestoresOnFailure)
{
    TTempDir dir;
    TDoc doc;
    TStringList lines;
    // Each line has its own letter, so a piece written at the wrong offset or twice changes the
    // bytes and is noticed.
    for (int i = 0; i < 12; ++i)
        lines.push_back("line " + std::to_string(i) + ' ' + std::string(70, 'a' + i % 26));
    std::string expected = "<qx-Vornell version 0.9>\r\n";
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "big", TTitleEdit::None);
    std::string article;
    for (const std::string& line : lines)
        article += line + "\r\n";
    // The blank line that ends an article with text in the file. It is part of the expected bytes
    // but not of the lines given to SetArticle.
    article += "\r\n";
    for (int i = 0; i < 6000; ++i) {
        TTreeNode* node = i == 0
            ? root
            : doc.Tree.AddChildNode(root, "node " + std::to_string(i), TTitleEdit::None);
        // A first line with the node's number makes each record distinct. The expected text swaps
        // in the same line by cutting the prepared article after its first line feed. For the root
        // the title stays "big" while its article starts with "node 0".
        lines.front() = "node " + std::to_string(i);
        doc.Tree.SetArticle(node, lines);
        expected += Record(node->Text(), i == 0 ? "0" : "1",
            "node " + std::to_string(i) + "\r\n" + article.substr(article.find('\n') + 1));
    }
    // Guards the premise of the test: with about 930 bytes a record, 6000 records make some 5.6
    // million bytes, above the 5242880 required here. A smaller fixture could pass without ever
    // needing several pieces.
    ASSERT_GT(expected.size(), std::size_t(5) << 20);
    const struct
    {
        const char* Name;
        bool InPlace;
        // Counted in bytes written. 3 MiB and 100 bytes is 3145828, so with pieces of 1 MiB three
        // are complete and the fourth has just begun.
        std::size_t FailAfter; // 0: no failure
    } cases[] = {
        { "by rename", false, 0 },
        { "in place", true, 0 },
        { "failure in the fourth piece, by rename", false, (std::size_t(3) << 20) + 100 },
        { "failure in the fourth piece, in place", true, (std::size_t(3) << 20) + 100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case has a target of its own, so the hard link of one case does not force another
        // to write in place.
        const fs::path target = dir / (std::string(c.Name) + ".qxt");
        WriteBytes(target, "old content");
        if (c.InPlace)
            fs::create_hard_link(target, dir / (std::string(c.Name) + " link.qxt"));
        // Starts again from the real file calls, since the document is shared and a failure
        // injected for one case would otherwise carry over to the next.
        doc.Tree.FileCalls = TFileCalls();
        if (c.FailAfter)
            FailWritesAfter(doc.Tree.FileCalls, c.FailAfter, ENOSPC);
        std::string error;
        try {
            doc.Tree.SaveToFile(target.string(), root);
        } catch (const EVornellError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.FailAfter ? "Disk full" : "");
        // The large contents are compared with EXPECT_TRUE, because EXPECT_EQ would print
        // megabytes on a mismatch; the sizes are shown instead.
        const std::string bytes = ReadBytes(target);
        if (c.FailAfter)
            EXPECT_EQ(bytes, "old content");
        else
            EXPECT_TRUE(bytes == expected)
                << "saved " << bytes.size() << " bytes, expected " << expected.size();
    }
}

TEST_F(TreeFileSaving, NewFileTakesTheUmask)
{
    const mode_t mask = umask(027);
    EXPECT_EQ(SaveError(Dir / "new.qxt"), "");
    umask(mask);
    EXPECT_EQ(fs::status(Dir / "new.qxt").permissions(), fs::perms(0666 & ~mask));
}

TEST_F(TreeFileSaving, FullDeviceReportsDiskFull)
{
    // Linux answers each write to this device with ENOSPC, which gives a real full disk without a
    // replaced file call.
    EXPECT_EQ(SaveError("/dev/full"), "Disk full");
    struct stat st;
    // The device must still be a character device afterwards. A save run as root that replaced its
    // target by rename would have put a regular file in its place.
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(TreeFileSaving, SymbolicLinkIsFollowed)
{
    fs::create_symlink(Dir / "old.qxt", Dir / "link.qxt");
    EXPECT_EQ(SaveError(Dir / "link.qxt"), "");
    // Renaming over the link's own name would turn it into a regular file and leave old.qxt
    // untouched. Checking the link and the content behind it rules out both.
    EXPECT_TRUE(fs::is_symlink(Dir / "link.qxt"));
    EXPECT_EQ(ReadBytes(Dir / "old.qxt"), ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
}

TEST_F(TreeFileSaving, WriteProtectedFileIsNeverReplaced)
{
    // A rename needs write permission on the directory, not on the file, so the file's mode alone
    // would not stop a replacement. The save has to refuse by itself.
    fs::permissions(Dir / "old.qxt", fs::perms(0444));
    EXPECT_EQ(SaveError(Dir / "old.qxt"), "File access denied");
    EXPECT_EQ(ReadBytes(Dir / "old.qxt"), "old content");
}

TEST_F(TreeFileSaving, BlankNameOrNoNodeWritesNothing)
{
    // Both calls are made outside SaveError, so an exception would fail the test: a blank name or
    // a missing node is passed over quietly.
    Doc.Tree.SaveToFile("  ", Doc.Nodes.GetFirstNode());
    Doc.Tree.SaveToFile((Dir / "none.qxt").string(), nullptr);
    EXPECT_FALSE(fs::exists(Dir / "none.qxt"));
}

TEST(TreeFileEncoding, Windows1252FileRoundTripsByteForByte)
{
    TTempDir dir;
    const std::string original = ReadBytes(fs::path(VORNELL_FIXTURES) / "cp1252.qxt");
    WriteBytes(dir / "cp1252.qxt", original);
    TDoc doc;
    doc.Tree.LoadFromFile((dir / "cp1252.qxt").string(), nullptr);
    // The encoding found while loading is kept in the tree, and the save below uses it to write
    // the same bytes back.
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Windows1252);
    // Saved under the name it was loaded from. The root's title comes from that name, so the
    // result can only match if the first record holds "cp1252" too.
    doc.Tree.SaveToFile((dir / "cp1252.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(ReadBytes(dir / "cp1252.qxt"), original);
}

TEST(TreeFileEncoding, Utf8FileIsUtf8AndImportsKeepTheDocumentEncoding)
{
    TTempDir dir;
    WriteBytes(dir / "u.qxt", H + Record("r", "0", "caf\xc3\xa9\r\n\r\n"));
    TDoc doc;
    // Set to the other encoding first, so that the check after loading proves that the file
    // decided it, and not a default.
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    doc.Tree.LoadFromFile((dir / "u.qxt").string(), nullptr);
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
    // With a node to attach to, the load is an import: the text joins the open document, whose
    // encoding must not change although the file is in another one.
    doc.Tree.LoadFromFile(
        (fs::path(VORNELL_FIXTURES) / "cp1252.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
}

} // namespace
} // namespace vornell::test
