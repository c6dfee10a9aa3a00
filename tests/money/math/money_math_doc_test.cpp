// doc/money-math.md shows the invoice program and its output for the
// invoice it shows, as they are.
#include "tests/docs/doc_example.h"

namespace {

TEST(Doc, ShowsTheInvoiceAndItsOutput) {
  coinfold::testing::check_page(DOC_PAGE, EXAMPLE_SOURCE, PROGRAM_money_invoice, {INVOICE});
}

}  // namespace
