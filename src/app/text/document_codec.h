// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "util/bytes.h"
#include "util/encoding.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vornell {
class TTree;
}

// Turns the document's bytes into text for display and edited text back into bytes, in the
// document's encoding. Text that was shown and not edited encodes back to the same bytes.
class TDocumentCodec
{
public:
    struct TEncoded
    {
        std::string Bytes;
        // The text held a character the document's Windows-1252 encoding lacks, so the whole
        // document was converted to UTF-8 first.
        bool ConvertedToUtf8 = false;
    };

    struct TEncodedLines
    {
        vornell::TStringList Lines;
        bool ConvertedToUtf8 = false;
    };

    // Without a document, text is UTF-8.
    void SetTree(vornell::TTree* tree) { Tree = tree; }
    vornell::TTextEncoding Encoding() const;

    QString Decode(std::string_view bytes) const;
    // An article as the editor shows it: its lines (ended by CR LF, CR or LF) joined by "\n".
    QString DecodeArticle(std::string_view text) const;

    // Where a byte offset of an article's text lies in the editor that shows it (as DecodeArticle
    // does: a line break of CR LF, CR or LF is one character), and back. Used to select what the
    // search found, which it reports in bytes.
    qsizetype EditorPosition(std::string_view text, std::size_t byteOffset) const;
    std::size_t BytePosition(std::string_view text, qsizetype editorPosition) const;

    TEncoded Encode(const QString& text);
    // text in the document's encoding, never converting the document; none when a character
    // does not fit.
    std::optional<std::string> EncodeUnconverted(const QString& text) const;
    // The editor's text as the list of lines an article is stored from.
    TEncodedLines EncodeLines(const QString& text);

private:
    vornell::TTree* Tree = nullptr;
};
