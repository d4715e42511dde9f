// SPDX-License-Identifier: GPL-3.0-or-later
// Times the main thread's part of writing a recovery copy: serializing the document with the
// editor's pending article into memory, in parts that run between the user's events, and handing
// it to the writer's thread. Reports the longest pause of each copy (what typing may wait for),
// the main thread's time summed over a copy, and the time until the copy is on disk.
//   bench_recovery FILE [ROUNDS=10]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with settings and the
// recovery folder in temporary folders.
#include "app/platform/qt_dialogs.h"
#include "app/window/error_guard.h"
#include "bench_support.h"
#include "settings/qx_registry.h"
#include "support/form_main_under_test.h"
#include "tree/recovery.h"
#include "window_bench_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void ReportWithWorst(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-12s best %8.1f ms   median %8.1f ms   worst %8.1f ms\n", what, times.front(),
        times[times.size() / 2], times.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_recovery FILE [ROUNDS]\n");
        return 2;
    }
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    SetUpApplication();
    QTemporaryDir settings;
    QTemporaryDir state;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int rounds = std::max(argc > 2 ? std::atoi(argv[2]) : 10, 1);

    TQtDialogs dialogs;
    TQXRegistry registry;
    TFormMainUnderTest window(dialogs, registry, { path });
    QEventLoop started;
    QObject::connect(&window, &TFormMain::StartupFinished, &started, &QEventLoop::quit);
    window.show();
    started.exec();
    std::printf("%s: %zu nodes\n", argv[1], window.Nodes.Count());

    std::vector<double> longest;
    std::vector<double> mainThread;
    std::vector<double> written;
    for (int round = 0; round < rounds; ++round) {
        // An edit still in the editor, as typing leaves it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(window.Article, &press);
        const TClock::time_point start = TClock::now();
        double pause = 0;
        double sum = 0;
        do {
            const TClock::time_point part = TClock::now();
            window.TimerRecoveryTimer();
            pause = std::max(pause, MillisecondsSince(part));
            sum += MillisecondsSince(part);
        } while (window.RecoverySnapshot);
        longest.push_back(pause);
        mainThread.push_back(sum);
        window.RecoveryWriter->Wait();
        written.push_back(MillisecondsSince(start));
    }
    const QString copy = QString::fromStdString(vornell::RecoveryDirectory() + "/"
        + vornell::RecoveryStem(path.toStdString()) + vornell::kRecoveryCopySuffix);
    std::printf("copy: %lld bytes\n", static_cast<long long>(QFileInfo(copy).size()));
    ReportWithWorst("pause", longest);
    ReportWithWorst("main thread", mainThread);
    ReportWithWorst("on disk", written);
    window.TreeModified = false;
    window.ArticleModified = false;
    return 0;
}
