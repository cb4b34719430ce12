#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need an application object; they run offscreen, also when
// GoogleTest lists them at build time outside the test environment.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
