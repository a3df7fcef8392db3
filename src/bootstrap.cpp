#include "bootstrap.h"

#include <QApplication>
#include <QMainWindow>

namespace zarvo {

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zarvo"));
    window.resize(900, 640);
    window.show();
    return app.exec();
}

}  // namespace zarvo
