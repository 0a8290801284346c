// What a data file may make the program hold. A file beyond them is refused whole, with a
// logged message, before anything is allocated for the excess: a project of a few hundred
// kilobytes can otherwise claim gigabytes of points. The readers and writers of the data file
// (persist/textformats.h) and the document's edits keep to the same bounds.
#pragma once

#include <cstddef>
#include <vector>

struct DataPackage;

// Packages of one data file.
constexpr size_t kMaxDataPackages = 100000;
// Points of one data file, all packages together.
constexpr size_t kMaxDataPoints = 10000000;

// Whether a data file of `packages` packages holding `points` points in all is within the
// bounds: what the readers accept, and so what the writers write and the document's edits
// make (a project beyond them would not read back).
bool FitsDataFile(size_t packages, size_t points);
// The points of all packages together, as the bounds count them (their picture positions).
size_t CountPoints(const std::vector<DataPackage>& packages);
