#include "decimal/img_dec.h"
