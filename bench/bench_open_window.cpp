// SPDX-License-Identifier: GPL-3.0-or-later
// Times opening a tree file in the desktop program, until the tree shows: the model populated,
// the root selected, its article in the editor and the pending window events processed; and
// saving it after one typed character, until the window is idle again.
//   bench_open_window FILE [ROUNDS=5]
//   bench_open_window --first FILE    only the first open, in this fresh process
// Each round opens a fresh copy of FILE beside it, so that a save that writes less than it read
// (levels below 100) does not shrink the next round's file; the copy is on the disk before the
// round begins. Runs on Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise, with settings in a temporary folder. Prints the best and
// the median in milliseconds: the first open into a fresh window, re-opens, which clear the
// document first, and saves; and the resident and peak memory after the first open.
#include "app/platform/qt_dialogs.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/window/error_guard.h"
#include "bench_support.h"
#include "settings/qx_registry.h"
#include "support/form_main_under_test.h"
#include "tree/tree.h"
#include "window_bench_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens path and waits until the tree shows; answers the milliseconds it took.
double TimeOpen(TFormMainUnderTest& window, const QString& path)
{
    const TClock::time_point start = TClock::now();
    window.OpenTreeFile(path);
    QCoreApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    const vornell::TTreeNode* root = window.Nodes.GetFirstNode();
    if (!root || window.ViewState().Selected() != root || window.Model().rowCount() != 1
        || window.Article->toPlainText()
            != window.Codec().DecodeArticle(window.Tree->GetArticleText(root))) {
        std::fprintf(stderr, "bench_open_window: the tree did not show\n");
        std::exit(1);
    }
    return ms;
}

// A line of /proc/self/status such as VmRSS or VmHWM, in MiB.
double StatusMiB(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::atof(line.c_str() + name.size() + 1) / 1024.0;
    return 0;
}

// Types one character at the start of the article and saves; answers the milliseconds of the save.
double TimeSave(TFormMainUnderTest& window)
{
    QTextCursor cursor = window.Article->textCursor();
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("x"));
    QCoreApplication::processEvents();
    const TClock::time_point start = TClock::now();
    window.MenuSaveClick();
    QCoreApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    if (window.TreeModified) {
        std::fprintf(stderr, "bench_open_window: the tree was not saved\n");
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // The first open in a process also pays for memory the process never had, which the system
    // clears on its first touch; later opens reuse some of it.
    const bool firstOnly = argc > 1 && std::string(argv[1]) == "--first";
    if (firstOnly) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_open_window [--first] FILE [ROUNDS]\n");
        return 2;
    }
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    SetUpApplication();
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // Only a round that saves needs a copy of its own.
    const std::string copy = std::string(argv[1]) + ".bench-window.qxt";
    const QString path
        = QFileInfo(QString::fromLocal8Bit(firstOnly ? argv[1] : copy.c_str())).absoluteFilePath();
    const int rounds = firstOnly ? 1 : std::max(argc > 2 ? std::atoi(argv[2]) : 5, 1);

    TQtDialogs dialogs;
    TQXRegistry registry;
    std::vector<double> first;
    std::vector<double> again;
    std::vector<double> save;
    double empty = 0;
    double resident = 0;
    double peak = 0;
    std::size_t nodes = 0;
    for (int round = 0; round < rounds; ++round) {
        if (!firstOnly)
            CopyToDisk(argv[1], copy);
        TFormMainUnderTest window(dialogs, registry, {});
        // The deferred start-up must be over, so that it runs in no timed step.
        QEventLoop started;
        QObject::connect(&window, &TFormMain::StartupFinished, &started, &QEventLoop::quit);
        window.show();
        started.exec();
        if (round == 0)
            empty = StatusMiB("VmRSS");
        first.push_back(TimeOpen(window, path));
        if (firstOnly) {
            Report("first", first);
            return 0;
        }
        if (round == 0) {
            resident = StatusMiB("VmRSS");
            peak = StatusMiB("VmHWM");
        }
        again.push_back(TimeOpen(window, path));
        nodes = window.Nodes.Count();
        save.push_back(TimeSave(window));
    }
    std::filesystem::remove(copy);
    std::printf("%s: %zu nodes\n", argv[1], nodes);
    Report("open", first);
    Report("reopen", again);
    Report("save", save);
    std::printf("memory after the first open: resident %.0f MiB, peak %.0f MiB; the empty window"
                " %.0f MiB\n",
        resident, peak, empty);
    return 0;
}
