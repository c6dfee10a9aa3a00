#include "decimal/generic_aux.h"
