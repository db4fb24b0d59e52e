// The entry point of the unity-built consumers: one unit uses our names, another has global
// names of its own that are also ours.
#include <cstdio>

bool OursWork();
bool OwnNamesWork();

int main()
{
    const bool Ours = OursWork();
    const bool Own = OwnNamesWork();
    std::printf( "unity: %s\n", Ours && Own ? "both" : Ours ? "own names broken" : "ours broken" );
    return Ours && Own ? 0 : 1;
}
