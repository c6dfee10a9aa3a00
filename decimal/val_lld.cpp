#include "decimal/val_lld.h"
