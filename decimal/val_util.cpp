#include "decimal/val_util.h"
