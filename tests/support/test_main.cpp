/*
 * Strips GoogleMock's flags, then runs all tests inside the environment.
 */
#include "support/environment.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const test_support::Environment environment(argc, argv);
    return RUN_ALL_TESTS();
}
