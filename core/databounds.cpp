/*
 * Compares package and point totals with the shared limits, which are themselves allowed, and
 * counts points by screen position.
 */
#include "core/databounds.h"

#include "core/datapackage.h"

bool FitsDataFile(size_t packages, size_t points)
{
    return packages <= kMaxDataPackages && points <= kMaxDataPoints;
}

size_t CountPoints(const std::vector<DataPackage>& packages)
{
    size_t points = 0;
    for (const DataPackage& package : packages) points += package.screenPoints.size();
    return points;
}
