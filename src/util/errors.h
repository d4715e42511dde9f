// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vornell {

// The one error type of the core: it carries the text the user sees ("File not found",
// "Invalid numeric input", ...). Commands let it pass; one guard shows it.
class EVornellError : public std::runtime_error
{
public:
    explicit EVornellError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// The I/O error text for a system error number.
std::string IoErrorText(int errorNumber);

[[noreturn]] void ThrowIoError(int errorNumber);

} // namespace vornell
