// Three draws of the sampler as a game might write them: in one call's arguments, whose order of
// evaluation the language leaves to the compiler, and one per statement.
#include <tesk_core/Random.h>

#include <cstdio>

int main()
{
    tesk::CRandom InOneCall( 0, 0 );
    const tesk::CVector3f A( InOneCall.NextFloat(), InOneCall.NextFloat(), InOneCall.NextFloat() );
    tesk::CRandom OnePerStatement( 0, 0 );
    const float X = OnePerStatement.NextFloat();
    const float Y = OnePerStatement.NextFloat();
    const float Z = OnePerStatement.NextFloat();
    const tesk::CVector3f B( X, Y, Z );
    std::printf( "one_call %.7g %.7g %.7g\n", static_cast<double>( A.x ), static_cast<double>( A.y ),
                 static_cast<double>( A.z ) );
    std::printf( "one_per_statement %.7g %.7g %.7g\n", static_cast<double>( B.x ), static_cast<double>( B.y ),
                 static_cast<double>( B.z ) );
    return 0;
}
