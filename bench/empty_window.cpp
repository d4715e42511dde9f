// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of any Qt program's start-up, for bench_startup: an empty main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.show();
    return QApplication::exec();
}
