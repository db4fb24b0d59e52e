// The strict scope and the query as cl's code has them: a step over a game's state inside the
// scope, and the query's answer.
#include <tesk_core/FloatEnvironment.h>

bool UseStrictScope( float* State, int Count )
{
    const tesk::CStrictFloatScope Strict;
    for ( int i = 0; i < Count; ++i )
    {
        State[i] = State[i] * 0.5f;
    }
    return tesk::IsStrictFloatEnvironment();
}
