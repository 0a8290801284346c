#include "persist/textformats.h"
