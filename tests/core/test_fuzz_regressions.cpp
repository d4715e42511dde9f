// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the seed corpora of the fuzz targets and every input a fuzzer found a fault with
// (tests/fixtures/fuzz/TARGET/), through the same checks the fuzz targets run.
#include "checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using vornell::fuzz::TCheckFailure;

// Name is at once the folder looked up under both corpus roots, the text GoogleTest prints and the
// test's suffix, so it must be made of letters, digits and underscores.
struct TTarget
{
    const char* Name;
    std::function<void(std::string_view)> Check;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const TTarget& target, std::ostream* out)
{
    *out << target.Name;
}

class FuzzRegression : public testing::TestWithParam<TTarget>
{
};

TEST_P(FuzzRegression, InputsKeepTheirProperties)
{
    int inputs = 0;
    for (const fs::path& dir : { fs::path(VORNELL_FIXTURES) / "fuzz" / GetParam().Name,
             fs::path(VORNELL_FUZZ_CORPUS) / GetParam().Name }) {
        // Iterating over a missing folder would throw, so a target may have inputs in just one of
        // the two places.
        if (!fs::is_directory(dir))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().string());
            ++inputs;
            try {
                GetParam().Check(vornell::test::ReadBytes(entry.path()));
            } catch (const TCheckFailure& failure) {
                // Not fatal, so the loop goes on and one run reports each failing input, named by
                // the trace.
                ADD_FAILURE() << failure.what();
            }
        }
    }
    // Without this a wrong path would pass with nothing checked.
    EXPECT_GT(inputs, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression,
    testing::Values(TTarget { "tree_file", vornell::fuzz::CheckTreeFile },
        TTarget { "csv_import", vornell::fuzz::CheckCommaSeparatedImport },
        TTarget { "text_import", vornell::fuzz::CheckTextImport },
        TTarget { "html", vornell::fuzz::CheckHtml },
        TTarget { "codec", vornell::fuzz::CheckByteCodec },
        TTarget { "links", vornell::fuzz::CheckLinks }),
    [](const testing::TestParamInfo<TTarget>& info) { return std::string(info.param.Name); });

} // namespace
