// Catch2's implementation and its default entry point.
#if defined( __MINGW32__ )
// Catch2 leaves structured-exception handling off for MinGW; with it, a crash inside a test
// case is reported for that test case and the report is closed, as with other Windows builds.
#define CATCH_CONFIG_WINDOWS_SEH
#endif
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>
