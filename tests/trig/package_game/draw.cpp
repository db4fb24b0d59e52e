// The game's second unit: a hemisphere draw, whose sine and cosine follow the same choice.
#include <tesk_core/Random.h>

tesk::CVector3f Draw()
{
    tesk::CRandom Random( 0, 0 );
    return Random.NextHemisphereVector();
}
