// Everything a program needs for money: the decimal fixed-point types and
// dollars, their arithmetic and allocation, rates and exact products,
// currencies, amounts in a currency and exchange, their text into buffers
// and back (to_chars, from_chars, parse_strict, and from_grouped_chars for
// grouped text), their limits, standard streams, std::format where the
// library has it, and the field I/O on text files (decimal_io, the text
// files and their failures). The {fmt} formatters are apart, in fmt.h and
// math_fmt.h, since they need {fmt}.
#pragma once

#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/allocate.h>
#include <coinfold/money/amount.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/currency.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/exchange.h>
#include <coinfold/money/format.h>
#include <coinfold/money/grouped_chars.h>
#include <coinfold/money/limits.h>
#include <coinfold/money/ostream.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/text_io.h>
