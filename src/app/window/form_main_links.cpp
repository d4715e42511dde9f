// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/platform/command_scope.h"
#include "app/platform/command_starter.h"
#include "app/text/path_names.h"
#include "tree/hyperlinks.h"
#include "tree/tree.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string_view>

// What following a link asks of the window: its boxes and the start of a file's program.
class TFormMain::TLinkHost : public vornell::IHyperlinkHost
{
public:
    // Keeps a reference only; HyperlinkClick creates the host on its stack for a single link.
    explicit TLinkHost(TFormMain& form)
        : Form(form)
    {
    }

    void ShowHyperlinkMessage(const std::string& text) override
    {
        // There is only an OK button, so the answer is ignored.
        Form.Dialogs.Confirm(
            Form.DocumentCodec.Decode(text), TDialogButtons::Ok, TDialogIcon::Information);
    }

    void LaunchFile(const std::string& fileName) override
    {
        // Created at the first launch and kept for later ones; it serves when the form has no
        // starter of its own.
        static TQtCommandStarter desktop;
        // The qualified name is needed: a plain LaunchFile would find this member function.
        vornell::LaunchFile(fileName, {}, vornell::TXdgDirs::FromEnvironment(),
            Form.CommandStarter ? *Form.CommandStarter : desktop);
    }

private:
    TFormMain& Form;
};

void TFormMain::HyperlinkClick()
{
    const QString text = Article->Text();
    if (text.isEmpty() || !Tree)
        return;
    QString link;
    {
        TWaitCursor wait;
        // A view of the string's own UTF-16 units without a copy, so the text must stay alive and
        // unchanged during the search.
        const std::u16string_view characters(
            reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        const std::u16string_view found
            = vornell::HyperlinkAt(characters, std::size_t(Article->CaretPosition()));
        link = QString(reinterpret_cast<const QChar*>(found.data()), qsizetype(found.size()));
    }
    TLinkHost host(*this);
    // The link goes back into the document's encoding before the tree follows it.
    Tree->FollowHyperlink(vornell::Trim(EncodeTitle(link)), host);
}

void TFormMain::CopynodeFullpath1Click()
{
    // Kept in a variable because the trimmed view points into it. Without a tree it is empty and
    // the clipboard stays untouched.
    const std::string path = Tree ? Tree->GetNodePath(Selected()) : std::string();
    const std::string_view trimmed = vornell::Trim(path);
    if (trimmed.empty())
        return;
    QGuiApplication::clipboard()->setText(
        QStringLiteral("\"node://") + DocumentCodec.Decode(trimmed) + QLatin1Char('"'));
}

void TFormMain::InsertHyperlinktoFileClick()
{
    if (!ArticleWritable())
        return;
    TFileDialogRequest request;
    request.Title = QStringLiteral("Insert hyperlink to file");
    request.Filter
        = QStringLiteral("All files|*.*|Executables|*.exe; *.com; *.bat|Text files|*.txt|"
                         "Hypertext files|*.html; *.htm|Documents|*.doc|Rich text "
                         "files|*.rtf");
    // Used as it is, without falling back to the open file's directory.
    request.Directory = LastHyperlinkDir;
    const std::optional<QString> chosen = Dialogs.OpenFileName(request);
    if (!chosen)
        return;
    LastHyperlinkDir = FileDirectory(*chosen);
    InsertIntoArticle(QStringLiteral("\"file://") + *chosen + QLatin1Char('"'));
}
