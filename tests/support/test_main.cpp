#include "support/environment.h"

#include <gmock/gmock.h>

#ifdef __SANITIZE_THREAD__
// Qt is not instrumented: the sanitizer sees it copy within its event queue, but not the lock that it holds meanwhile.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n";
}
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const test_support::Environment environment(argc, argv);
    return RUN_ALL_TESTS();
}
