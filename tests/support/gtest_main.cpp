// Entry point for GoogleTest suites without widgets. Tests find their data
// through VARGO_SOURCE_DIR (the source tree), set here when the caller did not.
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("VARGO_SOURCE_DIR", VARGO_SOURCE_DIR_DEFAULT, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
