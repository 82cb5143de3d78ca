// Scalar type and angle constants shared by the matrix library.
#pragma once

typedef float kmScalar;

// The library's degree factor, kept at this precision so rotations match the values scripts expect.
constexpr kmScalar kmPIOver180 = 0.017453f;

inline kmScalar kmDegreesToRadians(kmScalar degrees)
{
    return degrees * kmPIOver180;
}
