// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form_main_under_test.h"
#include "scripted_dialogs.h"
#include "settings/qx_registry.h"

#include <QByteArray>
#include <QObject>
#include <QSettings>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <memory>
#include <optional>

// Points the settings store at a folder of the test's own and sets the application up as the
// entry routine does. Call once, from initTestCase.
void IsolateSettings(const QString& folder);
// Removes every stored setting and gives the application its start-up title again.
void ResetSettings();

// A GUI test class whose cases run with the settings store in a folder of its own, set up by
// IsolateSettings before the first case, and with a folder for the files they make. A class with
// more to set up declares its own initTestCase and calls this one first.
class TIsolatedSettingsTest : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase()
    {
        QVERIFY(SettingsFolder.isValid());
        QVERIFY(Files.isValid());
        IsolateSettings(SettingsFolder.path());
    }

protected:
    QTemporaryDir SettingsFolder;
    QTemporaryDir Files;
};

// Sets an environment variable for as long as it lives; afterwards the variable has its old value
// again, or none when it had none, so that no case sees another's.
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char* name, const QString& value);
    ~TScopedEnvironment();
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    QByteArray Name;
    std::optional<QByteArray> Saved;
};

// Writes bytes to path (creating its folder) and answers the path.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
#ifdef VORNELL_FIXTURES
// A file of tests/fixtures; VORNELL_FIXTURES is defined for each test program.
inline QByteArray Fixture(const QString& name)
{
    return ReadFile(QStringLiteral(VORNELL_FIXTURES) + QLatin1Char('/') + name);
}
#endif

// Levels and titles of the nodes in document order, as "0 garden|1 Roses|2 Pruning|...".
QString TreeOutline(const vornell::TTreeNodes& nodes);
// The titles below parent (the top level for none) with their children in brackets, as
// "notes(a(a1,a2),b)".
QString NestedOutline(const TFormMainUnderTest& window, const vornell::TTreeNode* parent = nullptr);

// The settings file as the program's store writes it, and one value in it by the store's key and
// value name.
QSettings Store();
QVariant StoredValue(const QString& key, const QString& name);
void StoreValue(const QString& key, const QString& name, const QVariant& value);

// A main window as the entry routine makes it, with scripted dialogs. Start shows it and waits
// until the deferred start-up has loaded its file.
class TWindowFixture
{
public:
    explicit TWindowFixture(QStringList parameters = {});
    ~TWindowFixture();

    // Shows the window and waits for the start-up file; false when it never came.
    bool Start();
    // Asks the window to close, as its close box does; answers whether it closed.
    bool Close();

    TScriptedDialogs Dialogs;
    std::unique_ptr<TQXRegistry> Registry;
    std::unique_ptr<TFormMainUnderTest> Window;
    // Every status text since the window was made.
    QStringList StatusTexts;

private:
    // The start-up timer runs from the window's construction: with two fixtures, the second
    // window may finish its start-up while the test still waits for the first.
    std::unique_ptr<QSignalSpy> Started;
};
