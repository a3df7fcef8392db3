// The floor of the process start-up benchmark: a Qt Widgets program that shows one window of the
// app's size and prints a line once it is shown, with nothing else loaded.

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(868, 668);
    window.show();
    std::puts("window shown");
    std::fflush(stdout);
    return app.exec();
}
