// The canvas paint's threads: the program's pool (core/parallel.h), at most 32 of them, which is
// more than the tiles of one paint can use.
#pragma once

#include <algorithm>

#include "core/parallel.h"

class Workers : public parallel::Pool
{
public:
    Workers() : Pool(std::min(parallel::Cores(), 32L)) { }
};
