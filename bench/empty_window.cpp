// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of any Qt program's start-up, for bench_startup: an empty main window. With --text
// the window shows one line of text, which is the floor of any window with text in it: the
// fonts are found and loaded before it is painted.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

int main(int argc, char** argv)
{
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication application(argc, argv);
    QMainWindow window;
    if (text)
        window.setCentralWidget(new QLabel(QStringLiteral("Vornell"), &window));
    window.show();
    return QApplication::exec();
}
