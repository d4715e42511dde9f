// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/text_transforms.h"

#include <gtest/gtest.h>

namespace vornell {
namespace {

// Checks the line transforms that join lines into paragraphs or trim each line. Source text may
// use CR, LF or both as line ends; results use CR LF and end with one unless the source is empty.
TEST(TextTransforms, WorkedExamples)
{
    const struct
    {
        const char* Name;
        std::string Source;
        TLineTransform Transform;
        std::string Expected;
    } cases[] = {
        { "five lines become three", "word\r\n word2 \r\n\r\n\r\nthird", TLineTransform::Paragraphs,
            "word word2\r\n\r\nthird\r\n" },
        { "blank line inside a paragraph adds one blank", "a\r\n   \r\nb\r\n",
            TLineTransform::Paragraphs, "a  b\r\n" },
        { "lone line ends count as line ends", "a\nb\rc", TLineTransform::Paragraphs, "a b c\r\n" },
        { "selection within a line gets a line break", "middle", TLineTransform::Paragraphs,
            "middle\r\n" },
        { "nothing gives nothing", "", TLineTransform::Paragraphs, "" },
        { "trim removes blanks and tabs at both ends", " \ta b\t \r\n\r\n  c", TLineTransform::Trim,
            "a b\r\n\r\nc\r\n" },
        { "trim keeps utf-8 text", " caf\xc3\xa9 \r\n", TLineTransform::Trim, "caf\xc3\xa9\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Just a truly empty line separates paragraphs. In "a", three blanks, "b", the middle line
        // is trimmed to nothing but still joined with its own space, hence two spaces in "a  b".
        EXPECT_EQ(TransformLines(c.Source, c.Transform), c.Expected);
    }
}

} // namespace
} // namespace vornell
