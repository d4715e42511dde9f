// SPDX-License-Identifier: GPL-3.0-or-later
// One libFuzzer target: VORNELL_FUZZ_CHECK names the check it runs on every input.
#include "checks.h"
#include "checks_qt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        vornell::fuzz::VORNELL_FUZZ_CHECK(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception& failure) {
        // A failed property and an error nobody expected alike are findings.
        std::fprintf(stderr, "finding: %s\n", failure.what());
        std::abort();
    }
    return 0;
}
