// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text/document_codec.h"

#include "tree/tree.h"

#include <algorithm>
#include <optional>

using vornell::TTextEncoding;

TTextEncoding TDocumentCodec::Encoding() const
{
    return Tree ? Tree->Encoding : TTextEncoding::Utf8;
}

QString TDocumentCodec::Decode(std::string_view bytes) const
{
    if (Encoding() == TTextEncoding::Utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // In Windows-1252 each byte becomes one UTF-16 unit, so the size is known beforehand and the
    // loop fills the whole uninitialized buffer.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(
            static_cast<char16_t>(vornell::Windows1252CodePoint(static_cast<unsigned char>(byte))));
    return text;
}

QString TDocumentCodec::DecodeArticle(std::string_view text) const
{
    QString shown = Decode(text);
    // Pairs go first. Replacing CR first would turn each CR LF into two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

namespace {

// How many editor characters (UTF-16 units) the byte at i begins: none for the LF of a CR LF and
// for the continuation bytes of a UTF-8 sequence, two for a character beyond the BMP.
int EditorUnits(std::string_view text, std::size_t i, bool utf8)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' && i > 0 && text[i - 1] == '\r')
        return 0;
    if (!utf8 || byte < 0x80)
        return 1;
    // Bytes 0x80 to 0xBF continue a sequence whose lead byte was already counted.
    if (byte < 0xC0)
        return 0;
    return byte >= 0xF0 ? 2 : 1;
}

} // namespace

// Adds up the units of the bytes before the offset. In "a\r\nb", offset 3 gives 1 + 1 + 0 = 2, the
// place of "b" in "a\nb". An offset past the end counts as the end.
qsizetype TDocumentCodec::EditorPosition(std::string_view text, std::size_t byteOffset) const
{
    const bool utf8 = Encoding() == TTextEncoding::Utf8;
    const std::size_t end = std::min(byteOffset, text.size());
    qsizetype position = 0;
    for (std::size_t i = 0; i < end; ++i)
        position += EditorUnits(text, i, utf8);
    return position;
}

// In "a\r\nb", position 2 is reached after the CR, but the LF has no units, so the loop goes on
// and returns 3. A position past the end returns the text's size.
std::size_t TDocumentCodec::BytePosition(std::string_view text, qsizetype editorPosition) const
{
    const bool utf8 = Encoding() == TTextEncoding::Utf8;
    qsizetype position = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const int units = EditorUnits(text, i, utf8);
        // Stops only at a byte that begins an editor character, never between CR and LF or inside
        // a UTF-8 sequence.
        if (units > 0 && position >= editorPosition)
            break;
        position += units;
    }
    return i;
}

// May change the document, not just read it. Tree is not null where it is converted, because
// without a document Encoding() is UTF-8 and the first return is taken.
TDocumentCodec::TEncoded TDocumentCodec::Encode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (Encoding() == TTextEncoding::Utf8)
        return { std::string(bytes), false };
    if (std::optional<std::string> single = vornell::Utf8ToWindows1252(bytes))
        return { std::move(*single), false };
    // Nothing typed may be lost or replaced: the document moves to UTF-8 as a whole.
    Tree->ConvertToUtf8();
    return { std::string(bytes), true };
}

std::optional<std::string> TDocumentCodec::EncodeUnconverted(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (Encoding() == TTextEncoding::Utf8)
        return std::string(bytes);
    // Empty when a character has no Windows-1252 byte; Encode converts the document in that case.
    return vornell::Utf8ToWindows1252(bytes);
}

TDocumentCodec::TEncodedLines TDocumentCodec::EncodeLines(const QString& text)
{
    // Encoding comes before splitting, so all lines share one encoding, and a conversion is passed
    // on to the caller.
    TEncoded encoded = Encode(text);
    return { vornell::SplitTextLines(encoded.Bytes), encoded.ConvertedToUtf8 };
}
