#include "decimal/exn_llf.h"
