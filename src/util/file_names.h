// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "util/encoding.h"

#include <string>
#include <string_view>

namespace vornell {

// The name up to, not including, its last dot; the whole name when it has no dot.
// Apply it to a name without directory.
std::string StripExtension(std::string_view name);

// The part after the last '/'.
std::string ExtractFileName(std::string_view path);

// The part before the last '/' (without it); empty when there is none; "/" for a file in the
// root directory.
std::string ExtractFileDir(std::string_view path);

// StripExtension(name) + "." + n with at least three digits + the name's extension with its dot:
// notes.qxt and 2 give notes.002.qxt. Apply it to a name without directory.
std::string BackupFileName(std::string_view name, unsigned n);

// The directory trimmed of blanks with a "/" after it unless it ends with one; a blank one gives
// the empty string. The stored default "\" stands for the root directory.
std::string AddTrailingBackslash(std::string_view directory);

// The title a node gets from a file's name (the root of an opened file, the top node of an import,
// the nodes of a text import): the name without directory and extension, read as UTF-8 and written
// in the document's encoding, so that taking it never converts the document. Bytes that are no
// valid UTF-8, and characters the encoding lacks, become "?".
std::string TitleFromFileName(std::string_view path, TTextEncoding encoding);

} // namespace vornell
