// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The properties the fuzz targets check, shared with the regression tests that replay the inputs
// the fuzzers found. Each check throws TCheckFailure when the property does not hold; errors the
// code reports to the user (EVornellError) are expected and pass.
namespace vornell::fuzz {

class TCheckFailure : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// Opens bytes as a tree file, and imports them under a node two levels deep: each document is
// saved and read back, and must read back as the same tree (a CR in a title written as a blank,
// an article line equal to the end marker written with a blank after it); nothing may be left
// outside the saved subtree.
void CheckTreeFile(std::string_view bytes);

// Imports bytes as a comma separated file into a UTF-8 document: one node per line of its text,
// titled by the text before the first comma, nothing that is not UTF-8, and the result saves and
// reads back unchanged.
void CheckCommaSeparatedImport(std::string_view bytes);

// Imports bytes as a text file as a node of a UTF-8 document: its article is the file's text with
// every line end as CR LF and NUL and Ctrl+Z as spaces, and the result saves and reads back
// unchanged.
void CheckTextImport(std::string_view bytes);

// TextToHtml of bytes, and the text and HTML exports of bytes opened as a tree file: every part
// becomes one line, no markup from the text passes unescaped, and the lists are balanced.
void CheckHtml(std::string_view bytes);

// The byte codec: UTF-8 validation, Windows-1252 to UTF-8 and back, the lossy conversion, the
// text an import takes from a file.
void CheckByteCodec(std::string_view bytes);

// Hyperlink scan around every caret, node path lookup and following a link, over a document
// read from the bytes before the first NUL, with the rest as path and link.
void CheckLinks(std::string_view bytes);

// A scratch directory of this process for the files the checks write.
std::string ScratchDir();

} // namespace vornell::fuzz
