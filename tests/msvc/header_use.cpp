// Every inline operation of the math headers, each behind a function of its own with external
// linkage, so that its code is in the object file whatever the optimiser folds: the FMA count
// of this object stands for what any unit including the headers would get. Compiled only
// (never linked), so the out-of-line operations it reaches stay unresolved calls.
#include "tesk_core/Matrix3f.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/Quaternion.h"
#include "tesk_core/Random.h"
#include "tesk_core/Vector.h"

// ---- Vector.h ---------------------------------------------------------------------------------

CVector3f UseVector3( float X, float Y, float Z )
{
    // X, Y and Z come from callers the compiler can't see, so the constructor's work can't be
    // folded into constants.
    return CVector3f( X, Y, Z );
}

CVector4f UseVector4( float X, float Y, float Z, float W )
{
    return CVector4f( X, Y, Z, W );
}

CVector4f UseVector4FromVector3( const CVector3f& V, float W )
{
    return CVector4f( V, W );
}

CVector3f UseNegate( const CVector3f& A )
{
    return -A;
}

CVector3f UseAdd( const CVector3f& A, const CVector3f& B )
{
    return A + B;
}

CVector3f UseScale( const CVector3f& A, float S )
{
    return A * S;
}

float UseDot( const CVector3f& A, const CVector3f& B )
{
    // A sum of products is where a compiler may contract a multiply and an add into one FMA, so
    // this call bears directly on the count.
    return Dot( A, B );
}

CVector3f UseCross( const CVector3f& A, const CVector3f& B )
{
    // Each component is a difference of two products, which contraction changes visibly. With A =
    // B and x = y = 1 + 2^-12, the float product rounds to 1 + 2^-11, so x * y - y * x is 0
    // unfused; fused, the exact product keeps the extra 2^-24 and the result is 2^-24 in
    // magnitude.
    return Cross( A, B );
}

bool UseAlmostEqualScalar( float A, float B, float Tolerance )
{
    // Only the scalar form and the 4x4 kernel are given a tolerance here; the vector, quaternion
    // and 3x3 matrix calls pass two operands and rely on what the headers supply.
    return AlmostEqual( A, B, Tolerance );
}

bool UseAlmostEqualVector3( const CVector3f& A, const CVector3f& B )
{
    return AlmostEqual( A, B );
}

bool UseAlmostEqualVector4( const CVector4f& A, const CVector4f& B )
{
    return AlmostEqual( A, B );
}

CVector3f UseSubtract( const CVector3f& A, const CVector3f& B )
{
    return A - B;
}

CVector3f UseScaleLeft( float S, const CVector3f& V )
{
    // With the float on the left, this resolves to a different operator from the one UseScale
    // reaches.
    return S * V;
}

CVector3f UseDivide( const CVector3f& V, float S )
{
    return V / S;
}

// V is taken by value because the compound operators need an object they can modify; the caller's
// vector stays as it was.
CVector3f UseCompoundAssignments( CVector3f V, const CVector3f& W, float S )
{
    // Each statement reads what the one before it stored, so the order is part of the result. The
    // += and -= pair doesn't cancel in float arithmetic: from V.x = 1 and W.x = 1e8 the sum rounds
    // to 1e8 and the difference is 0, not 1.
    V += W;
    V -= W;
    V *= S;
    V /= S;
    return V;
}

bool UseEqualVector3( const CVector3f& A, const CVector3f& B )
{
    // Called apart from != below, so both operators get code here even if one is written in terms
    // of the other.
    return A == B;
}

bool UseNotEqualVector3( const CVector3f& A, const CVector3f& B )
{
    return A != B;
}

float UseCalcLength( const CVector3f& V )
{
    // Adding the two results keeps both calls needed in one function. The sum has no geometric
    // meaning: (3, 4, 0) gives 5 + 25 = 30.
    return V.CalcLength() + V.CalcLengthSquared();
}

CVector3f UseVector3CalcNormalized( const CVector3f& V )
{
    return V.CalcNormalized();
}

float UseCalcDistance( const CVector3f& A, const CVector3f& B )
{
    return CalcDistance( A, B );
}

CVector3f UseLerp( const CVector3f& A, const CVector3f& B, float T )
{
    return Lerp( A, B, T );
}

CVector4f UseVector4Arithmetic( const CVector4f& A, const CVector4f& B, float S )
{
    // One expression reaches six operators: unary minus, +, binary -, * with the scalar on either
    // side, and /. For A.x = 1, B.x = 6 and S = 2 it gives (-1 + 6 - 1) * 2 + 2 * (6 / 2) = 14.
    // Dropping a term would leave its operator without code in this function.
    return ( -A + B - A ) * S + S * ( B / S );
}

CVector4f UseVector4CompoundAssignments( CVector4f V, const CVector4f& W, float S )
{
    V += W;
    V -= W;
    V *= S;
    V /= S;
    return V;
}

bool UseEqualVector4( const CVector4f& A, const CVector4f& B )
{
    return A == B;
}

bool UseNotEqualVector4( const CVector4f& A, const CVector4f& B )
{
    return A != B;
}

float UseDotVector4( const CVector4f& A, const CVector4f& B )
{
    return Dot( A, B );
}

// ---- impl/Config.h ----------------------------------------------------------------------------

unsigned UseFloatBits( float Value )
{
    // The tesk:: helpers in this section arrive through the public headers; impl/Config.h isn't
    // included by name.
    return tesk::FloatBits( Value );
}

bool UseLessEqualAbs( float D, float T )
{
    return tesk::LessEqualAbs( D, T );
}

bool UseGreater( float A, float B )
{
    return tesk::Greater( A, B );
}

bool UseEqual( float A, float B )
{
    return tesk::Equal( A, B );
}

float UseQuotient( float A, float B )
{
    return tesk::Quotient( A, B );
}

bool UseIsZero( float A )
{
    return tesk::IsZero( A );
}

// ---- Quaternion.h -----------------------------------------------------------------------------

CQuaternion UseQuaternion( float X, float Y, float Z, float W )
{
    return CQuaternion( X, Y, Z, W );
}

CQuaternion UseQuaternionFromVector4( const CVector4f& V )
{
    return CQuaternion( V );
}

CQuaternion UseQuaternionIdentity()
{
    return CQuaternion::Identity();
}

CQuaternion UseFromTwoVectors( const CVector3f& From, const CVector3f& To )
{
    return CQuaternion::FromTwoVectors( From, To );
}

CQuaternion UseQuaternionFromAxisAngle( const CVector3f& Axis, float Angle )
{
    return CQuaternion::FromAxisAngle( Axis, Angle );
}

CQuaternion UseCalcNormalized( const CQuaternion& Q )
{
    return Q.CalcNormalized();
}

CQuaternion UseQuaternionCalcInverse( const CQuaternion& Q )
{
    return Q.CalcInverse();
}

CQuaternion UseQuaternionProduct( const CQuaternion& A, const CQuaternion& B )
{
    // Quaternion products don't commute, so A must stay on the left.
    return A * B;
}

CVector3f UseCalcRotatedVector( const CQuaternion& Q, const CVector3f& V )
{
    return Q.CalcRotatedVector( V );
}

CMatrix3f UseCalcRotationMatrix( const CQuaternion& Q )
{
    return Q.CalcRotationMatrix();
}

float UseQuaternionDot( const CQuaternion& A, const CQuaternion& B )
{
    return Dot( A, B );
}

bool UseAlmostEqualQuaternion( const CQuaternion& A, const CQuaternion& B )
{
    return AlmostEqual( A, B );
}

bool UseQuaternionEqual( const CQuaternion& A, const CQuaternion& B )
{
    return A == B;
}

bool UseQuaternionNotEqual( const CQuaternion& A, const CQuaternion& B )
{
    return A != B;
}

CQuaternion UseNlerp( const CQuaternion& A, const CQuaternion& B, float T )
{
    return Nlerp( A, B, T );
}

CQuaternion UseSlerp( const CQuaternion& A, const CQuaternion& B, float T )
{
    // T is handed on without clamping, so values outside [0, 1] extrapolate. At T = 1 the result
    // can be -B instead of B, when Dot( A, B ) is negative.
    return Slerp( A, B, T );
}

CQuaternion UseFromRotationMatrix( const CMatrix3f& M )
{
    // The reverse of UseCalcRotationMatrix. Q and -Q describe the same rotation, so a trip through
    // both may return the quaternion with its sign flipped.
    return CQuaternion::FromRotationMatrix( M );
}

// ---- Matrix3f.h -------------------------------------------------------------------------------

CMatrix3f UseMatrix3Zero()
{
    return CMatrix3f();
}

CMatrix3f UseMatrix3Identity()
{
    return CMatrix3f::Identity();
}

CMatrix3f UseMatrix3FromAxisAngle( const CVector3f& Axis, float Angle )
{
    return CMatrix3f::FromAxisAngle( Axis, Angle );
}

CMatrix3f UseMatrix3CalcTranspose( const CMatrix3f& M )
{
    return M.CalcTranspose();
}

CMatrix3f UseMatrix3Product( const CMatrix3f& A, const CMatrix3f& B )
{
    return A * B;
}

CVector3f UseMatrix3TimesVector( const CMatrix3f& M, const CVector3f& V )
{
    return M * V;
}

bool UseAlmostEqualMatrix3( const CMatrix3f& A, const CMatrix3f& B )
{
    return AlmostEqual( A, B );
}

float UseMatrix3Element( CMatrix3f& M, const CMatrix3f& C )
{
    // The write needs an operator() that yields a modifiable element, while C, being const, needs
    // one callable on a const matrix. Making C non-const would stop exercising the const access.
    // The value returned is element (0, 0), not the one just stored.
    M( 1, 2 ) = C( 2, 1 );
    return M( 0, 0 );
}

CVector3f UseMatrix3GetColumn( const CMatrix3f& M, int C )
{
    // C is known only at run time, so the column selection can't be folded to a fixed one. Indices
    // count from 0, so a 3x3 matrix has columns 0 to 2.
    return M.GetColumn( C );
}

float UseMatrix3CalcDeterminant( const CMatrix3f& M )
{
    return CalcDeterminant( M );
}

CMatrix3f UseMatrix3CalcInverse( const CMatrix3f& M )
{
    return CalcInverse( M );
}

bool UseEqualMatrix3( const CMatrix3f& A, const CMatrix3f& B )
{
    return A == B;
}

bool UseNotEqualMatrix3( const CMatrix3f& A, const CMatrix3f& B )
{
    return A != B;
}

// ---- Matrix4f.h -------------------------------------------------------------------------------

CMatrix4f UseMatrix4Zero()
{
    return CMatrix4f();
}

CMatrix4f UseMatrix4FromMatrix3( const CMatrix3f& L )
{
    return CMatrix4f( L );
}

CMatrix4f UseMatrix4FromMatrix3AndTranslation( const CMatrix3f& L, const CVector3f& T )
{
    return CMatrix4f( L, T );
}

CMatrix4f UseMatrix4Identity()
{
    return CMatrix4f::Identity();
}

CMatrix4f UseBuildTransformVectorScale( const CVector3f& T, const CMatrix4f& R, const CVector3f& S )
{
    // The same call text stands in five functions; the parameter types alone select the overload,
    // by R (matrix or quaternion) and S (vector, float or matrix). Changing a parameter's type can
    // silently move a function onto another overload.
    return CMatrix4f::BuildTransform( T, R, S );
}

CMatrix4f UseBuildTransformUniformScale( const CVector3f& T, const CMatrix4f& R, float S )
{
    return CMatrix4f::BuildTransform( T, R, S );
}

CMatrix4f UseBuildTransformMatrices( const CMatrix4f& T, const CMatrix4f& R, const CMatrix4f& S )
{
    return CMatrix4f::BuildTransform( T, R, S );
}

CVector3f UseGetTranslation( const CMatrix4f& M )
{
    return M.GetTranslation();
}

CMatrix4f UseMatrix4CalcTranspose( const CMatrix4f& M )
{
    return M.CalcTranspose();
}

CVector4f UseMatrix4TimesVector( const CMatrix4f& M, const CVector4f& V )
{
    return M * V;
}

CMatrix4f UseBuildTransformQuaternion( const CVector3f& T, const CQuaternion& R, const CVector3f& S )
{
    return CMatrix4f::BuildTransform( T, R, S );
}

CMatrix4f UseBuildTransformQuaternionUniform( const CVector3f& T, const CQuaternion& R, float S )
{
    return CMatrix4f::BuildTransform( T, R, S );
}

float UseMatrix4Element( CMatrix4f& M, const CMatrix4f& C )
{
    M( 1, 2 ) = C( 3, 0 );
    return M( 0, 3 );
}

CVector4f UseMatrix4GetColumn( const CMatrix4f& M, int C )
{
    return M.GetColumn( C );
}

CVector3f UseCalcTransformedPoint( const CMatrix4f& M, const CVector3f& P )
{
    // The point goes in as three floats with no w, unlike UseMatrix4TimesVector, where the caller
    // supplies it.
    return M.CalcTransformedPoint( P );
}

CVector3f UseCalcTransformedDirection( const CMatrix4f& M, const CVector3f& D )
{
    return M.CalcTransformedDirection( D );
}

bool UseEqualMatrix4( const CMatrix4f& A, const CMatrix4f& B )
{
    return A == B;
}

bool UseNotEqualMatrix4( const CMatrix4f& A, const CMatrix4f& B )
{
    return A != B;
}

bool UseCalcInverseWithCheck( const CMatrix4f& M, CMatrix4f& Inverse )
{
    // The outcome is returned and the matrix goes out through Inverse, so callers have to look at
    // the bool before using it.
    return CalcInverseWithCheck( M, Inverse );
}

// The kernels behind the out-of-line 4x4 operations: inline code of the headers too, which the
// library's own units compile.
void UseKernelMultiply4x4( const float* A, const float* B, float* Result )
{
    // Raw pointers carry no size: A, B and Result each have to address 16 floats. Nothing in this
    // signature tells the compiler that Result is distinct from the inputs.
    tesk::kernels::Multiply4x4( A, B, Result );
}

void UseKernelMultiply4x4Scalar( const float* M, float S, float* Result )
{
    tesk::kernels::Multiply4x4Scalar( M, S, Result );
}

float UseKernelDeterminant4x4( const float* M )
{
    return tesk::kernels::Determinant4x4( M );
}

void UseKernelInverse4x4( const float* M, float* Result )
{
    tesk::kernels::Inverse4x4( M, Result );
}

bool UseKernelAlmostEqual4x4( const float* A, const float* B, float Tolerance )
{
    return tesk::kernels::AlmostEqual4x4( A, B, Tolerance );
}

// ---- Random.h ---------------------------------------------------------------------------------

CRandom UseRandomAt( std::uint32_t Position, std::uint32_t Seed )
{
    return CRandom( Position, Seed );
}

CRandom UseRandomFromCounter()
{
    return CRandom();
}

std::uint32_t UseHash( std::uint32_t Position, std::uint32_t Seed )
{
    // Static, so no generator object is involved. Both arguments are std::uint32_t, and swapping
    // Position and Seed would compile without complaint.
    return CRandom::Hash( Position, Seed );
}

float UseNextFloat( CRandom& Random )
{
    // Random is a non-const reference, so whatever the draw changes lands in the caller's
    // generator and not in a copy.
    return Random.NextFloat();
}

CVector3f UseNextHemisphereVector( CRandom& Random )
{
    return Random.NextHemisphereVector();
}
