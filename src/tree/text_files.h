// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/file_io.h"

#include <string>
#include <string_view>

// Plain text files in and out.
namespace vornell {

// The text of a text import in the form an article is stored in: its lines, each followed by
// CR LF, with every NUL and byte 26 (Ctrl+Z) as a blank. A line ends at CR, LF or CR LF, and a
// line end at the very end adds no empty line.
std::string TextImportLines(std::string_view text);

// Every byte 26 (Ctrl+Z) becomes a space.
void BlankCtrlZ(std::string& text);

// Replaces the file by exactly these bytes, or creates it, through the safe writer: a failure
// leaves the old file as it was.
void WriteTextFile(std::string_view data, const std::string& fileName, const TFileCalls& calls);

} // namespace vornell
