// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// The checks of the Qt layer's text handling; see checks.h.
namespace vornell::fuzz {

// The clipboard cleaning of a text made of bytes taken as UTF-16 (odd first byte: after enough
// characters to reach the length limit): control characters other than tab, LF and CR become
// blanks, nothing else changes, and a text over the limit keeps whole characters up to it.
void CheckClipboardCleaning(std::string_view bytes);

// The document codec: bytes decoded and encoded again are the same bytes in either encoding, and
// text a Windows-1252 document cannot hold converts the document to UTF-8 without losing any.
void CheckDocumentCodec(std::string_view bytes);

} // namespace vornell::fuzz
