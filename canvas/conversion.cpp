/*
 * Scales linearly without clamping: 15 on 0 to 10 mapped onto 0 to 100 gives 150.
 */
#include "canvas/conversion.h"

double Interpolate(double v, double s0, double s1, double r0, double r1)
{
    if (s1 == s0)
        return 0;
    return r0 + ((v - s0) / (s1 - s0)) * (r1 - r0);
}
