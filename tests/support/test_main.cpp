#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// One main for every test program: a Qt application object exists for tests that need the
// event loop, widgets or the network stack. Tests run offscreen.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zarvo-tests"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
