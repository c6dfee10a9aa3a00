// doc/postgres.md shows its example and the example's output as they are;
// the example runs against the test's own server. Needs what the server
// tests need; without the server's binaries it skips and says so.
#include "tests/docs/doc_example.h"
#include "tests/postgres/server.h"

namespace {

TEST(Doc, ShowsTheExampleAndItsOutput) {
  COINFOLD_NEED_SERVER(server);
  coinfold::testing::check_page(DOC_PAGE, EXAMPLE_SOURCE, PROGRAM_postgres_example,
                                {server->conninfo()});
}

}  // namespace
