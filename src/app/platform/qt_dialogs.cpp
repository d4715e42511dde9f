// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QMessageBox::Icon BoxIcon(TDialogIcon icon)
{
    switch (icon) {
    case TDialogIcon::Information:
        return QMessageBox::Information;
    case TDialogIcon::Warning:
        return QMessageBox::Warning;
    case TDialogIcon::Error:
        return QMessageBox::Critical;
    case TDialogIcon::Question:
        return QMessageBox::Question;
    case TDialogIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The three file choosers all run through here. A result, when there is one, holds at least one
// name, so callers may take constFirst() without checking.
std::optional<QStringList> RunFileDialog(
    QWidget* parent, const TFileDialogRequest& request, TQtDialogs::TFileChoice choice)
{
    QFileDialog dialog(parent);
    TQtDialogs::SetUpFileDialog(dialog, request, choice);
    // An accepted dialog with nothing selected counts as cancelled; this check is what keeps the
    // returned list from being empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

} // namespace

// Sets properties and leaves running the dialog to the caller. The directory goes in before the
// proposed name, because a relative name is looked up in the dialog's current directory.
void TQtDialogs::SetUpFileDialog(
    QFileDialog& dialog, const TFileDialogRequest& request, TFileChoice choice)
{
    dialog.setWindowTitle(request.Title);
    // With no directory in the request, the dialog keeps its own starting place.
    if (!request.Directory.isEmpty())
        dialog.setDirectory(request.Directory);
    dialog.setNameFilter(QtFilter(request.Filter));
    const bool save = choice == TFileChoice::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, as saving needs; the two Existing modes
    // refuse such a name.
    dialog.setFileMode(save                      ? QFileDialog::AnyFile
            : choice == TFileChoice::OpenSeveral ? QFileDialog::ExistingFiles
                                                 : QFileDialog::ExistingFile);
    // Only a name to save under gets the extension: a file to open is taken by the name typed,
    // which on Linux often has no extension at all (a README would have become "README.txt").
    dialog.setDefaultSuffix(save ? request.DefaultExtension : QString());
    // Qt words this option in the negative, hence the inverted flag.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    if (!request.ProposedName.isEmpty())
        dialog.selectFile(request.ProposedName);
}

// Descriptions and pattern lists alternate between the bars. "Text|*.txt;*.md|All|*.*" splits into
// four parts and is taken in two steps, i = 0 and i = 2, giving "Text (*.txt *.md);;All (*)".
QString TQtDialogs::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // The test on i + 1 drops a last description that has no patterns after it. An empty filter
    // splits into one empty part, so the loop does not run and the result is empty.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // Skipping empty parts lets a list end in a semicolon: "*.txt;" is one pattern, not two.
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.*" is every file on Windows; here it would leave out names without a dot.
            const QString trimmed = pattern.trimmed();
            patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

// The three message boxes below pass their text through here, so their callers may break lines
// with CR.
QString TQtDialogs::Shown(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void TQtDialogs::ShowMessage(const QString& text)
{
    // Parent is a QPointer and turns null when the window is destroyed; the box then opens without
    // an owner. The same holds for the other dialogs here.
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), Shown(text),
        QMessageBox::Ok, Parent);
    box.exec();
}

void TQtDialogs::ShowError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), Shown(text),
        QMessageBox::Ok, Parent);
    box.exec();
}

// Maps the requested button set to Qt's, runs the box, and maps the pressed button back. The
// answer for a result that is none of the four known buttons depends on the set shown, so it is
// settled in the first switch and used in the second.
TDialogAnswer TQtDialogs::Confirm(const QString& text, TDialogButtons buttons, TDialogIcon icon)
{
    QMessageBox::StandardButtons shown;
    // Cancel suits the three sets that have a Cancel button. The two without one, Ok and YesNo,
    // replace it, so the fallback is an answer the user was offered.
    TDialogAnswer closed = TDialogAnswer::Cancel;
    switch (buttons) {
    case TDialogButtons::Ok:
        shown = QMessageBox::Ok;
        // A box with Ok alone offers nothing to refuse, so the fallback is Ok.
        closed = TDialogAnswer::Ok;
        break;
    case TDialogButtons::OkCancel:
        shown = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case TDialogButtons::YesNo:
        shown = QMessageBox::Yes | QMessageBox::No;
        // No is the answer that declines here, as there is no Cancel to fall back on.
        closed = TDialogAnswer::No;
        break;
    case TDialogButtons::YesNoCancel:
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case TDialogButtons::YesCancel:
        shown = QMessageBox::Yes | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(
        BoxIcon(icon), QGuiApplication::applicationDisplayName(), Shown(text), shown, Parent);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return TDialogAnswer::Ok;
    case QMessageBox::Yes:
        return TDialogAnswer::Yes;
    case QMessageBox::No:
        return TDialogAnswer::No;
    case QMessageBox::Cancel:
        return TDialogAnswer::Cancel;
    default:
        return closed;
    }
}

std::optional<QString> TQtDialogs::OpenFileName(const TFileDialogRequest& request)
{
    if (auto chosen = RunFileDialog(Parent, request, TFileChoice::OpenOne))
        return chosen->constFirst();
    return std::nullopt;
}

std::optional<QStringList> TQtDialogs::OpenFileNames(const TFileDialogRequest& request)
{
    return RunFileDialog(Parent, request, TFileChoice::OpenSeveral);
}

// Only asks for the name; writing the file is left to the caller. The name may already carry the
// default extension, added by the dialog when the user typed none.
std::optional<QString> TQtDialogs::SaveFileName(const TFileDialogRequest& request)
{
    if (auto chosen = RunFileDialog(Parent, request, TFileChoice::Save))
        return chosen->constFirst();
    return std::nullopt;
}

std::optional<QFont> TQtDialogs::ChooseFont(const QFont& initial)
{
    bool ok = false;
    // On cancel getFont hands back the initial font, which looks like a choice of the same font.
    // The ok flag is what tells the two apart.
    const QFont font = QFontDialog::getFont(&ok, initial, Parent);
    if (!ok)
        return std::nullopt;
    return font;
}

// Printing embeds outline fonts in what goes to the printer; bitmap fonts would not print.
std::optional<QFont> TQtDialogs::ChoosePrinterFont(const QFont& initial)
{
    bool ok = false;
    const QFont font
        = QFontDialog::getFont(&ok, initial, Parent, QString(), QFontDialog::ScalableFonts);
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> TQtDialogs::ChooseColor(const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, Parent);
    // Unlike the font dialog there is no flag: getColor reports a cancel as an invalid color.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

bool TQtDialogs::PrinterSetup(QPrinter& printer)
{
    // The dialog works on the caller's printer itself, so accepted settings are in it for the next
    // job. Nothing is printed here.
    QPrintDialog dialog(&printer, Parent);
    // Every job prints all its lines: no page ranges, selections or current page to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
        | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

// Lets the user pick one of rows and what to do with it. The result holds the row's index in rows
// and the action; it is empty when the dialog is closed without a choice, and also when rows is
// empty, since there is then nothing to choose.
std::optional<TVersionChoice> TQtDialogs::ChooseVersion(
    const QString& title, const QList<TVersionRow>& rows)
{
    QDialog dialog(Parent);
    dialog.setObjectName(QStringLiteral("EarlierVersions"));
    dialog.setWindowTitle(title);
    dialog.setAccessibleName(title);
    // The widgets made with new belong to the dialog as their parent and go with it when it leaves
    // scope.
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName(QStringLiteral("VersionList"));
    list->setAccessibleName(QStringLiteral("Earlier versions"));
    list->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them, which pays off in a long list.
    list->setUniformRowHeights(true);
    list->setHeaderLabels(
        { QStringLiteral("Time"), QStringLiteral("Size"), QStringLiteral("Nodes") });
    for (const TVersionRow& row : rows) {
        // Items are appended in the order of rows and the list is not sorted, so an item's
        // top-level index is also its index in rows. Turning sorting on would break that link, on
        // which choose relies.
        auto* item = new QTreeWidgetItem(list, { row.Time, row.Size, row.Nodes });
        // Columns 1 and 2 are the size and the node count, set right so that their digits line up.
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(&dialog);
    // Open and Restore share the accept role, so the box's accepted signal could not tell them
    // apart. Each button's own clicked signal is connected instead.
    QPushButton* open = buttons->addButton(QStringLiteral("&Open"), QDialogButtonBox::AcceptRole);
    QPushButton* restore
        = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Close);
    open->setAccessibleDescription(QStringLiteral("Opens the version read-only"));
    restore->setAccessibleDescription(
        QStringLiteral("Replaces the document with the version, to be saved"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(480, 320);

    // Filled in by choose alone, so it stays empty when the dialog is closed or rejected. The
    // handlers capture it and the other locals by reference, which works because exec() returns
    // before any of them goes out of scope.
    std::optional<TVersionChoice> choice;
    const auto choose = [&](TVersionAction action) {
        // Without a current row the dialog simply stays open.
        if (QTreeWidgetItem* current = list->currentItem()) {
            choice = TVersionChoice { list->indexOfTopLevelItem(current), action };
            dialog.accept();
        }
    };
    QObject::connect(open, &QPushButton::clicked, &dialog, [&] { choose(TVersionAction::Open); });
    QObject::connect(
        restore, &QPushButton::clicked, &dialog, [&] { choose(TVersionAction::Restore); });
    // The Close button has the reject role and arrives here through the button box.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a row, as by Enter or a double click, means Open; Restore, which replaces the
    // document, takes its own button.
    QObject::connect(list, &QTreeWidget::itemActivated, &dialog,
        [&](QTreeWidgetItem*) { choose(TVersionAction::Open); });
    // Keeps both buttons enabled only while there is a current row for them to act on.
    const auto follow = [&] {
        const bool chosen = list->currentItem() != nullptr;
        open->setEnabled(chosen);
        restore->setEnabled(chosen);
    };
    QObject::connect(list, &QTreeWidget::currentItemChanged, &dialog, follow);
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    // Called once by hand, because an empty list never sends currentItemChanged and the buttons
    // would stay enabled.
    follow();
    // The dialog's result code is not needed: choice already tells whether something was picked.
    dialog.exec();
    return choice;
}

// The caller keeps ownership of the dialog and can read its outcome from it afterwards, as the
// result code is not passed on.
void TQtDialogs::ShowModal(QDialog& dialog)
{
    dialog.exec();
}

void TQtDialogs::Beep()
{
    QApplication::beep();
}
