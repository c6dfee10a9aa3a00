#include "decimal/img_lld.h"
