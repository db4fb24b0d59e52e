// A game's own simulation step around the library's math: each body moves by its velocity
// times the step, and its velocity by the acceleration the library's dot product scales.
#include <tesk_core/Vector.h>

void Step( CVector3f* Position, CVector3f* Velocity, const CVector3f& Gravity, float Drag, float Dt, int Count )
{
    for ( int i = 0; i < Count; ++i )
    {
        const float Slow = Drag * Dot( Velocity[i], Velocity[i] );
        Velocity[i].x = Velocity[i].x + ( Gravity.x - Slow * Velocity[i].x ) * Dt;
        Velocity[i].y = Velocity[i].y + ( Gravity.y - Slow * Velocity[i].y ) * Dt;
        Velocity[i].z = Velocity[i].z + ( Gravity.z - Slow * Velocity[i].z ) * Dt;
        Position[i].x = Position[i].x + Velocity[i].x * Dt;
        Position[i].y = Position[i].y + Velocity[i].y * Dt;
        Position[i].z = Position[i].z + Velocity[i].z * Dt;
    }
}
