// SPDX-License-Identifier: GPL-3.0-or-later
// Times selecting the node with the biggest article of a tree file in the desktop program, until
// the editor has painted it, and typing at its end, each key until the editor has painted.
//   bench_big_article FILE [KEYS=20] [ROUNDS=3]
// The file is opened with its first node selected; the big article must be another node's.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with settings in a
// temporary folder, and never saves. Prints the best and the median in milliseconds.
#include "app/platform/qt_dialogs.h"
#include "app/treeview/qt_view_state.h"
#include "app/window/error_guard.h"
#include "bench_support.h"
#include "settings/qx_registry.h"
#include "support/form_main_under_test.h"
#include "tree/tree.h"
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

void Paint(TFormMainUnderTest& window)
{
    QCoreApplication::processEvents();
    window.Article->viewport()->repaint();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_big_article: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_big_article FILE [KEYS] [ROUNDS]\n");
        return 2;
    }
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    SetUpApplication();
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int keys = std::max(argc > 2 ? std::atoi(argv[2]) : 20, 1);
    const int rounds = std::max(argc > 3 ? std::atoi(argv[3]) : 3, 1);

    TQtDialogs dialogs;
    TQXRegistry registry;
    std::vector<double> select, key;
    std::size_t chars = 0;
    for (int round = 0; round < rounds; ++round) {
        TFormMainUnderTest window(dialogs, registry, {});
        QEventLoop started;
        QObject::connect(&window, &TFormMain::StartupFinished, &started, &QEventLoop::quit);
        window.show();
        started.exec();
        window.OpenTreeFile(path);
        Paint(window);
        vornell::TTreeNode* big = window.Nodes.GetFirstNode();
        for (vornell::TTreeNode* n = big; n; n = n->GetNext())
            if (window.Tree->GetArticleLength(n) > window.Tree->GetArticleLength(big))
                big = n;
        if (big == window.Nodes.GetFirstNode())
            Fail("the big article is the first node's");
        chars = window.Tree->GetArticleLength(big);

        const TClock::time_point start = TClock::now();
        window.ViewState().Select(big);
        Paint(window);
        select.push_back(MillisecondsSince(start));
        if (window.Article->TextLength() < static_cast<qsizetype>(chars) / 2)
            Fail("the article did not show");

        window.Article->setFocus();
        window.Article->Select(window.Article->TextLength(), window.Article->TextLength());
        Paint(window);
        for (int i = 0; i < keys; ++i) {
            // A letter where the editor's limit lets one in, otherwise a Backspace, so that the
            // article keeps about its length.
            const qsizetype before = window.Article->TextLength();
            const bool letter = before < window.Article->MaxLength();
            const Qt::Key code = letter ? Qt::Key_Y : Qt::Key_Backspace;
            const QString text = letter ? QStringLiteral("y") : QString();
            const TClock::time_point pressed = TClock::now();
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
            QApplication::sendEvent(window.Article, &press);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
            QApplication::sendEvent(window.Article, &release);
            Paint(window);
            key.push_back(MillisecondsSince(pressed));
            if (window.Article->TextLength() != before + (letter ? 1 : -1))
                Fail("a key did not reach the article");
        }
        window.TreeModified = false;
        window.ArticleModified = false;
    }
    std::printf("%s: article of %zu bytes\n", argv[1], chars);
    Report("select", select);
    Report("key", key);
    return 0;
}
