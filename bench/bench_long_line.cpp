// SPDX-License-Identifier: GPL-3.0-or-later
// Times an article that is one long line without blanks, with word wrap on (the default): showing
// it, and one key in it, each until the editor has painted. With LINE, the article is the same
// characters in lines of LINE characters instead.
//   bench_long_line [CHARS=1000000] [KEYS=20] [LINE]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with settings in a
// temporary folder. The article is shown by opening a tree file whose root holds the line. The
// keys go to the end of the (last) line: a letter where the editor's limit lets one in, otherwise a
// Backspace, so that the line keeps about its length. Then as many keys go to places spread over
// the whole text, each followed by a Right. Prints the show time, the best and median key at the
// end, and the best, median and worst key anywhere.
#include "app/platform/qt_dialogs.h"
#include "app/window/error_guard.h"
#include "bench_support.h"
#include "settings/qx_registry.h"
#include "support/form_main_under_test.h"
#include "tree/tree.h"
#include "window_bench_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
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

// Lets the window settle and paints the editor, as the screen would show it.
void Paint(TFormMainUnderTest& window)
{
    QCoreApplication::processEvents();
    window.Article->viewport()->repaint();
}

void PressKey(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char** argv)
{
    const long chars = std::max(argc > 1 ? std::atol(argv[1]) : 1'000'000L, 1L);
    const int keys = std::max(argc > 2 ? std::atoi(argv[2]) : 20, 1);
    const long line = argc > 3 ? std::max(std::atol(argv[3]), 1L) : chars;
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    SetUpApplication();
    QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    const QString path = folder.filePath(QStringLiteral("long.qxt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "bench_long_line: cannot write %s\n", qPrintable(path));
            return 1;
        }
        file.write("<qx-Vornell version 0.9>\r\n<node>\r\nlong\r\n0\r\n");
        for (long done = 0; done < chars; done += line) {
            if (done > 0)
                file.write("\r\n");
            file.write(QByteArray(std::min(line, chars - done), 'x'));
        }
        file.write("\r\n<end node> 5P9i0s8y19Z\r\n");
    }

    TQtDialogs dialogs;
    TQXRegistry registry;
    TFormMainUnderTest window(dialogs, registry, {});
    QEventLoop started;
    QObject::connect(&window, &TFormMain::StartupFinished, &started, &QEventLoop::quit);
    window.show();
    started.exec();
    if (!window.MenuWrap->isChecked()) {
        std::fprintf(stderr, "bench_long_line: word wrap is off\n");
        return 1;
    }

    const TClock::time_point start = TClock::now();
    window.OpenTreeFile(path);
    Paint(window);
    const double shown = MillisecondsSince(start);
    QString expected;
    for (long done = 0; done < chars; done += line)
        expected += QString(std::min(line, chars - done), QLatin1Char('x')) + QLatin1Char('\n');
    if (window.Article->Text() != expected) {
        std::fprintf(stderr, "bench_long_line: the article did not show\n");
        return 1;
    }

    window.Article->setFocus();
    // Keys at the end of the (last) line, before the article's closing line break, then keys
    // spread over the whole text, each at a new place (a letter or Backspace, then Right).
    const auto timeKeys = [&](bool spread, std::vector<double>& times) {
        const qsizetype last = window.Article->TextLength() - 1;
        window.Article->Select(last, last);
        Paint(window);
        for (int i = 0; i < keys; ++i) {
            if (spread) {
                const qsizetype at = window.Article->TextLength() * (2 * i + 1) / (2 * keys);
                window.Article->Select(at, at);
                Paint(window);
            }
            const qsizetype before = window.Article->TextLength();
            const bool letter = before < window.Article->MaxLength();
            const TClock::time_point pressed = TClock::now();
            if (letter)
                PressKey(window.Article, Qt::Key_Y, QStringLiteral("y"));
            else
                PressKey(window.Article, Qt::Key_Backspace, QString());
            Paint(window);
            times.push_back(MillisecondsSince(pressed));
            if (window.Article->TextLength() != before + (letter ? 1 : -1))
                return false;
            if (spread) {
                const TClock::time_point moved = TClock::now();
                PressKey(window.Article, Qt::Key_Right, QString());
                Paint(window);
                times.push_back(MillisecondsSince(moved));
            }
        }
        std::sort(times.begin(), times.end());
        return true;
    };
    window.Article->setFocus();
    std::vector<double> times;
    std::vector<double> spread;
    if (!timeKeys(false, times) || !timeKeys(true, spread)) {
        std::fprintf(stderr, "bench_long_line: a key did not reach the article\n");
        return 1;
    }
    std::printf("%ld characters in lines of %ld, word wrap on, %d lines shown\n", chars, line,
        window.Article->document()->lineCount());
    std::printf("show     %8.1f ms\n", shown);
    std::printf(
        "key      best %8.1f ms   median %8.1f ms\n", times.front(), times[times.size() / 2]);
    std::printf("anywhere best %8.1f ms   median %8.1f ms   worst %8.1f ms\n", spread.front(),
        spread[spread.size() / 2], spread.back());
    return 0;
}
