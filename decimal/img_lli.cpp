#include "decimal/img_lli.h"
