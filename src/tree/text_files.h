#pragma once

#include "tree/file_io.h"

#include <string>
#include <string_view>

// Plain text files in and out, byte for byte.
namespace vornell {

// A text file read whole: its lines, each followed by CR LF. A line ends at CR, LF or CR LF, a
// line end at the very end adds no empty line, and a NUL byte ends the text. Throws the I/O
// error that prevented reading.
std::string ReadTextFileText(const std::string& fileName, const TFileCalls& calls);

// Every byte 26 (Ctrl+Z) becomes a space.
void BlankCtrlZ(std::string& text);

// Replaces the file by exactly these bytes, or creates it, through the safe writer: a failure
// leaves the old file as it was.
void WriteTextFile(std::string_view data, const std::string& fileName, const TFileCalls& calls);

} // namespace vornell
