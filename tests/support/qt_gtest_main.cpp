// Entry point for GoogleTest suites that create Qt widgets: a QApplication must
// exist before the first widget, and the offscreen platform needs no display.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests find their data through VARGO_SOURCE_DIR (the source tree).
    if (qEnvironmentVariableIsEmpty("VARGO_SOURCE_DIR"))
        qputenv("VARGO_SOURCE_DIR", VARGO_SOURCE_DIR_DEFAULT);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
