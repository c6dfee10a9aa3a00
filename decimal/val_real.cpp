#include "decimal/val_real.h"
