/*
 * Converts text between stored bytes and QString by the tree's current encoding, which encoding a
 * text can itself switch from Windows-1252 to UTF-8.
 */
#include "app/document_codec.h"

#include "tree/tree.h"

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
    // Each Windows-1252 byte becomes one UTF-16 unit, so the length is known beforehand and the
    // loop fills every uninitialized place.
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
    // CR LF goes first: with lone CRs replaced before it, "a\r\nb" would become "a\n\nb", one line
    // break too many.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

TDocumentCodec::TEncoded TDocumentCodec::Encode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // Without a tree this returns, so Tree is not null below.
    if (Encoding() == TTextEncoding::Utf8)
        return { std::string(bytes), false };
    if (std::optional<std::string> single = vornell::Utf8ToWindows1252(bytes))
        return { std::move(*single), false };
    // Nothing typed may be lost or replaced: the document moves to UTF-8 as a whole.
    Tree->ConvertToUtf8();
    return { std::string(bytes), true };
}

TDocumentCodec::TEncodedLines TDocumentCodec::EncodeLines(const QString& text)
{
    // Encoding before splitting gives all lines one encoding, even when a single character forces
    // UTF-8.
    TEncoded encoded = Encode(text);
    return { vornell::SplitTextLines(encoded.Bytes), encoded.ConvertedToUtf8 };
}
