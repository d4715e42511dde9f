// SPDX-License-Identifier: GPL-3.0-or-later
// Times Find in notebook in the desktop program: typing into the panel while it searches.
//   bench_find_window FILE [ROUNDS=3] [EVERY=100]
// Opens FILE, puts "foo" at the start of the article of every EVERY-th node (in memory, as
// bench_find does), opens the panel and types "foo" a key every 30 ms, then waits until the
// search is done. Meanwhile a 2 ms timer notes how long the window's events waited (the worst
// gap between its ticks, less the 2 ms): the worst a key could wait. Reports per round: the time
// a key's handling took, the worst wait, the first rows after the last key and after the search
// began (the last key + the 150 ms the panel waits for more typing), all rows, and the rows held.
#include "app/find/find_panel.h"
#include "app/platform/qt_dialogs.h"
#include "app/window/error_guard.h"
#include "bench_support.h"
#include "settings/qx_registry.h"
#include "support/form_main_under_test.h"
#include "tree/tree.h"
#include "window_bench_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The worst wait of the window's events, from the gaps between a fast timer's ticks.
class TStallMeter
{
public:
    TStallMeter()
    {
        Tick.setInterval(2);
        Tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Tick, &QTimer::timeout, [this] {
            const double gap = MillisecondsSince(Last) - 2;
            Worst = std::max(Worst, gap);
            Last = TClock::now();
        });
    }
    void Start()
    {
        Worst = 0;
        Last = TClock::now();
        Tick.start();
    }
    double Stop()
    {
        Tick.stop();
        return Worst;
    }

private:
    QTimer Tick;
    TClock::time_point Last;
    double Worst = 0;
};

// Lets the window run for ms milliseconds, or until done says so.
void RunFor(double ms, const std::function<bool()>& done = {})
{
    const TClock::time_point start = TClock::now();
    while (MillisecondsSince(start) < ms && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

std::size_t RowsHeld(const QAbstractItemModel& model)
{
    std::size_t rows = 0;
    for (int i = 0; i < model.rowCount(); ++i)
        rows += 1 + static_cast<std::size_t>(model.rowCount(model.index(i, 0)));
    // The "... and N more" row has no children and holds no match.
    return rows - (rows > 0 && model.rowCount(model.index(model.rowCount() - 1, 0)) == 0 ? 1 : 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_find_window FILE [ROUNDS] [EVERY]\n");
        return 2;
    }
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    SetUpApplication();
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const int rounds = std::max(argc > 2 ? std::atoi(argv[2]) : 3, 1);
    const std::size_t every
        = static_cast<std::size_t>(std::max(argc > 3 ? std::atoi(argv[3]) : 100, 1));

    TQtDialogs dialogs;
    TQXRegistry registry;
    TFormMainUnderTest window(dialogs, registry, {});
    QEventLoop started;
    QObject::connect(&window, &TFormMain::StartupFinished, &started, &QEventLoop::quit);
    window.show();
    started.exec();
    window.OpenTreeFile(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    std::size_t index = 0;
    for (vornell::TTreeNode* n = window.Nodes.GetFirstNode(); n; n = n->GetNext(), ++index)
        if (index % every == every / 2)
            window.Tree->StoreArticleText(n, "foo " + std::string(window.Tree->GetArticleText(n)));
    window.MenuFindInNotebookClick();
    auto* panel = window.findChild<TFindPanel*>(QStringLiteral("FindPanel"));
    QLineEdit* findText = panel->findChild<QComboBox*>(QStringLiteral("FindText"))->lineEdit();
    const QAbstractItemModel& results
        = *panel->findChild<QTreeView*>(QStringLiteral("FindResults"))->model();
    RunFor(200);
    std::printf("%s: %zu nodes\n", argv[1], window.Nodes.Count());

    std::vector<double> keys;
    std::vector<double> stalls;
    std::vector<double> firstAfterKey;
    std::vector<double> firstAfterStart;
    std::vector<double> all;
    std::size_t held = 0;
    for (int round = 0; round < rounds; ++round) {
        findText->clear();
        RunFor(300, [&] { return panel->Settled(); });
        TStallMeter stall;
        stall.Start();
        TClock::time_point lastKey;
        for (const char c : std::string("foo")) {
            const TClock::time_point start = TClock::now();
            QTest::keyClick(findText, c);
            keys.push_back(MillisecondsSince(start));
            lastKey = TClock::now();
            RunFor(30);
        }
        RunFor(60000, [&] { return results.rowCount() > 0; });
        const double first = MillisecondsSince(lastKey);
        RunFor(600000, [&] { return panel->Settled(); });
        all.push_back(MillisecondsSince(lastKey));
        stalls.push_back(stall.Stop());
        firstAfterKey.push_back(first);
        firstAfterStart.push_back(first - TFindPanel::kSettleMs);
        held = RowsHeld(results);
    }
    Report("key", keys, 36);
    Report("worst wait of an event", stalls, 36);
    Report("first rows after the last key", firstAfterKey, 36);
    Report("first rows after the search began", firstAfterStart, 36);
    Report("all rows after the last key", all, 36);
    std::printf("rows held %zu\n", held);
    return 0;
}
