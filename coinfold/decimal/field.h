// The layout width type field, which the conversions own: the string forms of
// the decimal fields take it too.
#pragma once

#include <coinfold/conversions/field.h>
