// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_test_support.h"

#include "app/window/error_guard.h"
#include "app/window/form_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

// Supports GUI tests with a settings store of their own, environment variables, small file
// helpers, one-line renderings of trees and a main window run with scripted dialogs. ResetSettings
// and Store open the same user-scope INI store, whose folder IsolateSettings sets, so that call
// has to come first. TWindowFixture watches for the end of start-up from its constructor on, so
// Start works even when the signal came early. This pointer holds the message handler that was
// active before DropPlatformNoise took over.
QtMessageHandler forwardMessage = nullptr;

// The offscreen platform warns about every size hint it cannot pass on; the warning says nothing
// about the program.
void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    // The pointer is still null while qInstallMessageHandler is returning, so a message arriving
    // at that moment is dropped.
    if (forwardMessage)
        forwardMessage(type, context, message);
}

} // namespace

void IsolateSettings(const QString& folder)
{
    // A second call would get DropPlatformNoise back as the previous handler and make it forward
    // to itself without end.
    forwardMessage = qInstallMessageHandler(DropPlatformNoise);
    QStandardPaths::setTestModeEnabled(true);
    // Has to come before settings objects are made, since setPath has no effect on existing ones.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    SetUpApplication();
}

void ResetSettings()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KWZ"),
        QStringLiteral("Vornell"));
    settings.clear();
    // Writes the cleared store to disk now instead of at some later point.
    settings.sync();
    TFormMain::SetApplicationTitle(QStringLiteral("Vornell"));
}

TScopedEnvironment::TScopedEnvironment(const char* name, const QString& value)
    : Name(name)
{
    // Saved stays empty for an unset variable, which lets the destructor tell "unset" from "set to
    // an empty value".
    if (qEnvironmentVariableIsSet(name))
        Saved = qgetenv(name);
    qputenv(name, QFile::encodeName(value));
}

TScopedEnvironment::~TScopedEnvironment()
{
    if (Saved)
        qputenv(Name.constData(), *Saved);
    else
        qunsetenv(Name.constData());
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too; qFatal ends the whole test program, so callers need
    // no check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, just like a file without bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString TreeOutline(const vornell::TTreeNodes& nodes)
{
    QStringList lines;
    for (const vornell::TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        lines << QString::number(node->Level()) + QLatin1Char(' ')
                + QString::fromStdString(node->Text());
    return lines.join(QLatin1Char('|'));
}

TWindowFixture::TWindowFixture(QStringList parameters)
    : Registry(std::make_unique<TQXRegistry>())
{
    // Built in the body because it takes references to Dialogs and Registry, which must exist by
    // then.
    Window = std::make_unique<TFormMainUnderTest>(Dialogs, *Registry, std::move(parameters));
    Window->ShutdownPauseMs = 0;
    Started = std::make_unique<QSignalSpy>(Window.get(), &TFormMain::StartupFinished);
    QObject::connect(Window.get(), &TFormMain::StatusTextChanged,
        [this](const QString& text) { StatusTexts << text; });
}

TWindowFixture::~TWindowFixture()
{
    // The window goes before the registry it refers to. StatusTexts outlives this body, so a
    // status text sent during destruction still has a place to go.
    Window.reset();
    Registry.reset();
}

bool TWindowFixture::Start()
{
    Window->show();
    // The count is checked first because wait only notices signals sent after it is called, and
    // show may already have brought this one.
    return Started->count() > 0 || Started->wait(5000);
}

bool TWindowFixture::Close()
{
    return Window->close();
}

QString NestedOutline(const TFormMainUnderTest& window, const vornell::TTreeNode* parent)
{
    QStringList items;
    // A null parent selects the top level; the recursion then always passes a real node.
    const std::size_t count = parent ? parent->Count() : window.Nodes.TopCount();
    for (std::size_t i = 0; i < count; ++i) {
        const vornell::TTreeNode* node = parent ? parent->Child(i) : window.Nodes.TopNode(i);
        QString item = QString::fromStdString(node->Text());
        if (node->HasChildren())
            item += QLatin1Char('(') + NestedOutline(window, node) + QLatin1Char(')');
        items << item;
    }
    return items.join(QLatin1Char(','));
}

QSettings Store()
{
    // QSettings cannot be copied, so this relies on C++17 building the returned object directly in
    // the caller.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KWZ"),
        QStringLiteral("Vornell"));
}

QVariant StoredValue(const QString& key, const QString& name)
{
    return Store().value(TRegistry::GroupOf(key) + QLatin1Char('/') + name);
}

void StoreValue(const QString& key, const QString& name, const QVariant& value)
{
    QSettings settings = Store();
    settings.setValue(TRegistry::GroupOf(key) + QLatin1Char('/') + name, value);
    // Puts the value on disk before the caller goes on, so that a window made next can read it.
    settings.sync();
}
