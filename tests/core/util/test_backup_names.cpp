// SPDX-License-Identifier: GPL-3.0-or-later
// Names of numbered backups and the directory they go to.
#include "util/file_names.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupNames, NumberedAfterTheBaseName)
{
    struct TCase
    {
        const char* Name;
        unsigned N;
        const char* Expected;
    };
    const TCase cases[] = {
        { "notes.qxt", 0, "notes.000.qxt" },
        { "notes.qxt", 12, "notes.012.qxt" },
        { "notes.qxt", 1234, "notes.1234.qxt" },
        { "notes", 2, "notes.002" },
        { "my.notes.qxt", 1, "my.notes.001.qxt" },
        // An unnamed document: no base name, no extension.
        { "", 0, ".000" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(vornell::BackupFileName(c.Name, c.N), c.Expected);
    }
}

TEST(BackupNames, DirectoryGetsOneTrailingSlash)
{
    EXPECT_EQ(vornell::AddTrailingBackslash("/home/a/backups"), "/home/a/backups/");
    EXPECT_EQ(vornell::AddTrailingBackslash("  /home/a/backups/ "), "/home/a/backups/");
    EXPECT_EQ(vornell::AddTrailingBackslash(" \t"), "");
    // The stored default means the root directory.
    EXPECT_EQ(vornell::AddTrailingBackslash("\\"), "/");
}

} // namespace
