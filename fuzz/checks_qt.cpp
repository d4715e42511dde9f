// SPDX-License-Identifier: GPL-3.0-or-later
#include "checks_qt.h"

#include "app/editor/article_text.h"
#include "app/text/document_codec.h"
#include "checks.h"
#include "tree/detached_view.h"
#include "tree/tree.h"

#include <QString>

#include <string>

namespace vornell::fuzz {

namespace {

// Takes a literal, so a passing check builds no string, even in the loop over every character.
void Require(bool condition, const char* what)
{
    if (!condition)
        throw TCheckFailure(what);
}

// The view is valid only while the array lives unchanged.
std::string_view View(const QByteArray& bytes)
{
    return { bytes.constData(), static_cast<std::size_t>(bytes.size()) };
}

} // namespace

void CheckClipboardCleaning(std::string_view bytes)
{
    const bool atLimit = !bytes.empty() && (static_cast<unsigned char>(bytes.front()) & 1);
    QString text;
    // Four characters of room are left, so ten bytes of input, five characters, give a text one
    // over the limit.
    if (atLimit)
        text.fill(QLatin1Char('x'), kClipboardTextLimit - 4);
    // Each pair is one unit with its low byte first: 41 00 is "A". An odd last byte is dropped,
    // and unpaired surrogates can arise.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(
            static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));

    const TCleanedText cleaned = CleanPastedText(text);
    Require(
        cleaned.Truncated == (text.size() > kClipboardTextLimit), "truncation reported wrongly");
    Require(cleaned.Text.size() <= kClipboardTextLimit, "longer than the limit");
    if (cleaned.Truncated) {
        // One short of the limit is right only where a surrogate pair lies across it; the test
        // below covers the cut itself.
        Require(cleaned.Text.size() >= kClipboardTextLimit - 1, "cut short of the limit");
        const qsizetype cut = cleaned.Text.size();
        // text.at(cut) exists, because a truncated text is longer than the limit and cut is at
        // most the limit.
        Require(!(text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()),
            "a character split at the limit");
    } else {
        Require(cleaned.Text.size() == text.size(), "length changed below the limit");
    }
    // The filler before the input is plain letters: only the input's characters are compared.
    for (qsizetype i = atLimit ? kClipboardTextLimit - 4 : 0; i < cleaned.Text.size(); ++i) {
        const char16_t was = text.at(i).unicode();
        const char16_t now = cleaned.Text.at(i).unicode();
        const bool control = was < 32 && was != u'\t' && was != u'\n' && was != u'\r';
        Require(now == (control ? u' ' : was), "a character was cleaned wrongly");
    }
}

void CheckDocumentCodec(std::string_view bytes)
{
    TTreeNodes nodes;
    TDetachedView view;
    TTree tree(nodes, view);
    TDocumentCodec codec;
    // The codec works on this tree, whose Encoding is set before each round below.
    codec.SetTree(&tree);

    // Shown and not edited, a text goes back to the same bytes.
    tree.Encoding = TTextEncoding::Windows1252;
    // Any bytes will do here, as each byte is a character of its own in this encoding.
    TDocumentCodec::TEncoded single = codec.Encode(codec.Decode(bytes));
    Require(!single.ConvertedToUtf8 && single.Bytes == bytes, "Windows-1252 round trip");
    if (IsValidUtf8(bytes)) {
        tree.Encoding = TTextEncoding::Utf8;
        TDocumentCodec::TEncoded utf8 = codec.Encode(codec.Decode(bytes));
        Require(!utf8.ConvertedToUtf8 && utf8.Bytes == bytes, "UTF-8 round trip");
    }

    // Typed text in a Windows-1252 document: kept in that encoding when it can be, otherwise the
    // document with its titles and articles moves to UTF-8.
    tree.Encoding = TTextEncoding::Windows1252;
    // The same bytes serve as a title and an article held in Windows-1252, so a conversion of the
    // document can be seen in both.
    const std::string held(bytes);
    TTreeNode* node = nodes.AddChild(nullptr, held);
    tree.StoreArticleText(node, held + "\r\n");
    // fromUtf8 replaces invalid sequences, so the results are compared with typedUtf8 and not with
    // the input bytes.
    const QString typed = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QByteArray typedUtf8 = typed.toUtf8();
    TDocumentCodec::TEncoded encoded = codec.Encode(typed);
    if (encoded.ConvertedToUtf8) {
        Require(tree.Encoding == TTextEncoding::Utf8, "converted but still Windows-1252");
        Require(encoded.Bytes == View(typedUtf8), "converted text lost characters");
        Require(node->Text() == Windows1252ToUtf8(held), "a title was not converted");
        Require(tree.GetArticleText(node) == Windows1252ToUtf8(held + "\r\n"),
            "an article was not converted");
    } else {
        Require(tree.Encoding == TTextEncoding::Windows1252, "the encoding changed silently");
        Require(Windows1252ToUtf8(encoded.Bytes) == View(typedUtf8), "typed text changed");
        Require(node->Text() == held, "a title changed without a conversion");
    }
    // Encode may have moved the tree to UTF-8, and Decode must then follow the encoding it left.
    Require(codec.Decode(encoded.Bytes) == typed, "encoded text does not decode to itself");
}

} // namespace vornell::fuzz
