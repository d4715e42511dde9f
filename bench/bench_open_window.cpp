// Times opening a tree file in the desktop program, until the tree shows: the model populated,
// the root selected, its article in the editor and the pending window events processed.
//   bench_open_window FILE [ROUNDS=5]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with settings in a
// temporary folder. Prints the best and the median in milliseconds: the first open into a fresh
// window, and re-opens, which clear the document first.
#include "app/error_guard.h"
#include "app/qt_dialogs.h"
#include "app/tree_model.h"
#include "app/tree_view_state.h"
#include "settings/qx_registry.h"
#include "support/form_main_under_test.h"
#include "tree/tree.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

void Report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf(
        "%-8s best %8.1f ms   median %8.1f ms\n", what, times.front(), times[times.size() / 2]);
}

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_open_window FILE [ROUNDS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns about each size hint it cannot pass on.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication application(argc, argv);
    SetUpApplication();
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int rounds = std::max(argc > 2 ? std::atoi(argv[2]) : 5, 1);

    TQtDialogs dialogs;
    TQXRegistry registry;
    std::vector<double> first;
    std::vector<double> again;
    std::size_t nodes = 0;
    for (int round = 0; round < rounds; ++round) {
        TFormMainUnderTest window(dialogs, registry, {});
        // The deferred start-up must be over, so that it runs in no timed step.
        QEventLoop started;
        QObject::connect(&window, &TFormMain::StartupFinished, &started, &QEventLoop::quit);
        window.show();
        started.exec();
        first.push_back(TimeOpen(window, path));
        again.push_back(TimeOpen(window, path));
        nodes = window.Nodes.Count();
    }
    std::printf("%s: %zu nodes\n", argv[1], nodes);
    Report("open", first);
    Report("reopen", again);
    return 0;
}
