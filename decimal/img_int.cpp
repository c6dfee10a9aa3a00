#include "decimal/img_int.h"
