#include "decimal/val_dec.h"
