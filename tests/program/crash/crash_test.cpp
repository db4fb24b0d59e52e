// Test cases that crash, linked with the product test program's entry point, to show how a
// fatal error inside a test case is reported.
#include <catch2/catch.hpp>

namespace
{
volatile int* volatile Nowhere = nullptr;
}

TEST_CASE( "passes first", "[crash]" )
{
    REQUIRE( 1 + 1 == 2 );
}

TEST_CASE( "null dereference", "[crash]" )
{
    REQUIRE( *Nowhere == 0 );
}
