#include "app/seams.h"
