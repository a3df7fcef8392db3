// The floor of the process start-up benchmark: a Qt Widgets program that shows one window of the
// app's size and prints a line once its first frame has been painted, with nothing else loaded.

#include <QApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (_painted) return;
        _painted = true;
        // Once this frame has been painted and flushed.
        QMetaObject::invokeMethod(
            this,
            [] {
                std::puts("first frame painted");
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
    }

private:
    bool _painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(868, 668);
    window.show();
    return app.exec();
}
