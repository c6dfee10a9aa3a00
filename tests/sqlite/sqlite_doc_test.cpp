// doc/sqlite.md shows its example and the example's output as they are. Needs
// what the sqlite tests need.
#include "tests/docs/doc_example.h"

namespace {

TEST(Doc, ShowsTheExampleAndItsOutput) {
  coinfold::testing::check_page(DOC_PAGE, EXAMPLE_SOURCE, PROGRAM_sqlite_example, {});
}

}  // namespace
