#include "decimal/decimal_aux.h"
