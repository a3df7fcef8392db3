#include "features/app/widget/app_view.h"

#include <QLabel>

namespace zarvo {

App::App(state::Container& container, QWidget* parent) : QMainWindow(parent), _container(container) {
    setObjectName(QStringLiteral("app"));
    setWindowTitle(QStringLiteral("Zarvo"));
    auto* body = new QLabel(QStringLiteral("Zarvo"), this);
    body->setAlignment(Qt::AlignCenter);
    setCentralWidget(body);
    resize(900, 640);
}

}  // namespace zarvo
