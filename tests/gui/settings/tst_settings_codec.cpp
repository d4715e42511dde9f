// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store's typed reads over the INI file, and the codec between the document's
// bytes and the text the window shows.
#include "app/text/document_codec.h"
#include "support/gui_test_support.h"
#include "tree/detached_view.h"
#include "tree/tree.h"
#include "util/errors.h"

#include <QSettings>
#include <QTest>

using vornell::TTextEncoding;

// Checks two conversions: settings written as typed values and kept as text in an INI file, and
// document bytes turned into the window's text and back. The settings tests write through one
// object in a block of its own and read through another. The encoding tests attach a codec to a
// tree, because the tree's Encoding decides how bytes are read and Encode() may change it. Read()
// folds errors into the result text, which lets one data column hold both outcomes.
Q_DECLARE_METATYPE(TTextEncoding)

namespace {

// GroupOf() drops the leading backslash and turns the others into slashes, so this key becomes the
// group software/KWZ/Vornell/Test.
const QString kKey = QStringLiteral("\\software\\KWZ\\Vornell\\Test");

// What a read gave: the value as text, or "error: " and the error's text.
QString Read(const TRegistry& registry, const QString& kind)
{
    try {
        if (kind == QLatin1String("integer"))
            return QString::number(registry.ReadInteger(kKey, "v"));
        if (kind == QLatin1String("bool"))
            return registry.ReadBool(kKey, "v") ? "true" : "false";
        return registry.ReadString(kKey, "v");
    } catch (const vornell::EVornellError& error) {
        return QStringLiteral("error: ") + QString::fromStdString(error.what());
    }
}

} // namespace

class TestSettingsCodec : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Runs before every data row too. missingValuesKeepDefaults() depends on it, since
    // typedReads() stores v under the same key.
    void init() { ResetSettings(); }

    void keyPathsAreGroups()
    {
        QCOMPARE(TRegistry::GroupOf("\\software\\KWZ\\Vornell\\MainForm"),
            QStringLiteral("software/KWZ/Vornell/MainForm"));
        {
            TQXRegistry registry;
            registry.WriteStringAt(SettingsKey::FilesList, "LastFile", "/home/a b/notes.qxt");
            registry.WriteIntegerAt(SettingsKey::Tree, "SelectedNode", 12);
            registry.WriteBoolAt(SettingsKey::MenuItems, "wordwrap_checked", true);
            registry.Flush();
        }
        const QByteArray ini = ReadFile(SettingsFolder.filePath("KWZ/Vornell.ini"));
        // QSettings takes the first part of the path as the INI section and joins the rest with
        // backslashes into the key name.
        QVERIFY2(ini.contains("[software]"), ini.constData());
        QVERIFY2(
            ini.contains("KWZ\\Vornell\\FilesList\\LastFile=/home/a b/notes.qxt"), ini.constData());
        QVERIFY2(ini.contains("KWZ\\Vornell\\Tree\\SelectedNode=12"), ini.constData());
        QVERIFY2(
            ini.contains("KWZ\\Vornell\\MainForm\\MenuItems\\wordwrap_checked=1"), ini.constData());

        TQXRegistry registry;
        QVERIFY(registry.KeyExists(SettingsKey::MainForm));
        bool wrap = false;
        QVERIFY(registry.ReadBoolAt(SettingsKey::MenuItems, "wordwrap_checked", wrap));
        QVERIFY(wrap);
        registry.DeleteValueAt(SettingsKey::Tree, "SelectedNode");
        QVERIFY(!registry.ValueExists(SettingsKey::Tree, "SelectedNode"));
        // Deleting a value that is already gone must pass without an error.
        registry.DeleteValueAt(SettingsKey::Tree, "SelectedNode");
    }

    void typedReads_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        const QString wrongType = "error: Invalid data type for 'v'";
        QTest::newRow("integer") << QVariant("42") << "integer"
                                 << "42";
        QTest::newRow("negative integer") << QVariant("-7") << "integer"
                                          << "-7";
        QTest::newRow("text where an integer belongs") << QVariant("abc") << "integer" << wrongType;
        // This is 2 to the power of 32; cut to 32 bits it would pass as 0, so the range has to be
        // checked.
        QTest::newRow("integer beyond 32 bits") << QVariant("4294967296") << "integer" << wrongType;
        QTest::newRow("boolean 1") << QVariant("1") << "bool"
                                   << "true";
        QTest::newRow("boolean 0") << QVariant("0") << "bool"
                                   << "false";
        QTest::newRow("any other number is true") << QVariant("-3") << "bool"
                                                  << "true";
        QTest::newRow("boolean written as true") << QVariant("true") << "bool"
                                                 << "true";
        QTest::newRow("text where a boolean belongs") << QVariant("yes") << "bool" << wrongType;
        // The comma must not turn the text into a list; the next row stores a real one.
        QTest::newRow("string") << QVariant("a, b") << "string"
                                << "a, b";
        QTest::newRow("list where a string belongs")
            << QVariant(QStringList { "a", "b" }) << "string" << wrongType;
    }

    void typedReads()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        {
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, "KWZ", "Vornell");
            settings.setValue(TRegistry::GroupOf(kKey) + "/v", stored);
        }
        TRegistry registry;
        QCOMPARE(Read(registry, kind), expected);
    }

    void missingValuesKeepDefaults()
    {
        TRegistry registry;
        bool flag = true;
        int number = 5;
        QString text = "kept";
        QVERIFY(!ReadSettingBool(registry, kKey, "v", flag));
        QVERIFY(!ReadSettingInteger(registry, kKey, "v", number));
        QVERIFY(!ReadSettingString(registry, kKey, "v", text));
        // A failed read still overwrites the bool with false and the integer with 0; of the three,
        // only the string keeps its value. A caller with another default must set it after the
        // call.
        QCOMPARE(flag, false);
        QCOMPARE(number, 0);
        QCOMPARE(text, QStringLiteral("kept"));
        TQXRegistry program;
        flag = true;
        QVERIFY(!program.ReadBoolAt(kKey, "v", flag));
        // ReadBoolAt() differs: it leaves the caller's value alone when nothing is stored.
        QCOMPARE(flag, true);
    }

    void encode_data()
    {
        QTest::addColumn<TTextEncoding>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("converted");
        QTest::newRow("UTF-8 document") << TTextEncoding::Utf8 << QString("Caf\u00e9 \u65e5")
                                        << QByteArray("Caf\xc3\xa9 \xe6\x97\xa5") << false;
        QTest::newRow("Windows-1252 document")
            << TTextEncoding::Windows1252 << QString("Caf\u00e9 \u20ac\u201c")
            << QByteArray("Caf\xe9 \x80\x93") << false;
        // Windows-1252 assigns no character to 0x81; it passes through as U+0081 and is no reason
        // to convert the document.
        QTest::newRow("byte Windows-1252 leaves undefined")
            << TTextEncoding::Windows1252 << QString("\u0081") << QByteArray("\x81") << false;
        QTest::newRow("character Windows-1252 lacks converts the document")
            << TTextEncoding::Windows1252 << QString("\u65e5") << QByteArray("\xe6\x97\xa5")
            << true;
    }

    void encode()
    {
        QFETCH(TTextEncoding, encoding);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, converted);
        vornell::TTreeNodes nodes;
        vornell::TDetachedView view;
        vornell::TTree tree(nodes, view);
        tree.Encoding = encoding;
        // The last byte, 0xE9, is é in Windows-1252 but an incomplete sequence in UTF-8, so the
        // node's text shows which encoding it is read with.
        vornell::TTreeNode* node = nodes.AddChild(nullptr, "Caf\xe9");
        TDocumentCodec codec;
        codec.SetTree(&tree);

        const TDocumentCodec::TEncoded encoded = codec.Encode(text);
        QCOMPARE(QByteArray::fromStdString(encoded.Bytes), bytes);
        QCOMPARE(encoded.ConvertedToUtf8, converted);
        QCOMPARE(codec.Decode(encoded.Bytes), text);
        // A conversion re-encodes what the document held, so it still reads the same.
        QCOMPARE(tree.Encoding, converted ? TTextEncoding::Utf8 : encoding);
        // The expected text follows the encoding before the call. In the converting row the node's
        // E9 must become C3 A9, or é would be lost in the switch to UTF-8; in the UTF-8 row the
        // lone byte reads as a replacement character.
        QCOMPARE(codec.Decode(node->Text()),
            encoding == TTextEncoding::Utf8 ? QString::fromUtf8("Caf\xe9") : QString("Caf\u00e9"));
    }

    void windows1252RoundTripsEveryByte()
    {
        vornell::TTreeNodes nodes;
        vornell::TDetachedView view;
        vornell::TTree tree(nodes, view);
        tree.Encoding = TTextEncoding::Windows1252;
        TDocumentCodec codec;
        codec.SetTree(&tree);
        std::string every;
        for (int byte = 0; byte < 256; ++byte)
            every.push_back(static_cast<char>(byte));
        // Five byte values, 0x81 among them, have no character in Windows-1252; they too must
        // decode to something that encodes back to the same byte.
        const TDocumentCodec::TEncoded encoded = codec.Encode(codec.Decode(every));
        QVERIFY(!encoded.ConvertedToUtf8);
        QCOMPARE(encoded.Bytes, every);
    }

    void articleLines()
    {
        TDocumentCodec codec;
        // CR LF counts as one break, and so does a lone CR or a lone LF.
        QCOMPARE(codec.DecodeArticle("a\r\nb\rc\nd\r\n"), QStringLiteral("a\nb\nc\nd\n"));
        // The final break ends the line b and starts no fourth line, while the empty line in the
        // middle is kept.
        QCOMPARE(codec.EncodeLines("a\n\nb\n").Lines, vornell::TStringList({ "a", "", "b" }));
    }
};

QTEST_MAIN(TestSettingsCodec)
#include "tst_settings_codec.moc"
