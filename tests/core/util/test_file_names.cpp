// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/file_names.h"

#include <gtest/gtest.h>

namespace vornell::test {
namespace {

// Checks how a path becomes a document title: folders and the last extension are cut off, and the
// rest is given in the document's encoding. Text that cannot be expressed gets question marks, so
// a title always results.
TEST(FileNames, TitleFromFileNameKeepsTheDocumentEncoding)
{
    const struct
    {
        std::string Path;
        TTextEncoding Encoding;
        std::string Title;
    } cases[] = {
        { "/home/u/notes.qxt", TTextEncoding::Utf8, "notes" },
        { "a.b.qxt", TTextEncoding::Utf8, "a.b" },
        { "dir.x/.qxt", TTextEncoding::Utf8, "" },
        { "plain", TTextEncoding::Windows1252, "plain" },
        { "caf\xc3\xa9.qxt", TTextEncoding::Utf8, "caf\xc3\xa9" },
        { "caf\xc3\xa9.qxt", TTextEncoding::Windows1252, "caf\xe9" },
        { "\xe2\x82\xac.qxt", TTextEncoding::Windows1252, "\x80" },
        // Characters the code page lacks, and bytes that are no UTF-8, become "?".
        { "\xe6\x97\xa5\xe8\xa8\x98.qxt", TTextEncoding::Windows1252, "??" },
        { "\xe6\x97\xa5\xe8\xa8\x98.qxt", TTextEncoding::Utf8, "\xe6\x97\xa5\xe8\xa8\x98" },
        { "\xe4pfel.qxt", TTextEncoding::Utf8, "?pfel" },
        { "\xe4pfel.qxt", TTextEncoding::Windows1252, "?pfel" },
        { "cut\xe2\x82.qxt", TTextEncoding::Utf8, "cut??" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(TitleFromFileName(c.Path, c.Encoding), c.Title);
    }
}

} // namespace
} // namespace vornell::test
