// A PostgreSQL server of the test's own: initdb into a temporary folder, the
// server listening on a Unix socket in that folder only (no TCP port), run
// as an unprivileged user when the test runs as root, stopped and the folder
// removed at the end, also when the test fails or is interrupted.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace coinfold::testing {

struct connection_finish {
  void operator()(PGconn* c) const noexcept { PQfinish(c); }
};
using connection = std::unique_ptr<PGconn, connection_finish>;

// The server every test of the program shares, started before the first
// test; null when this machine has no server binaries (why() says so) or
// the start failed (why() gives the log).
class test_server {
 public:
  static test_server* get();
  static const std::string& why();

  // A new connection to the server's database; the test fails without one.
  connection connect() const;
  const std::string& conninfo() const { return conninfo_; }

  // The server's binaries are found; the start is attempted once.
  static bool binaries_present();

 private:
  std::string conninfo_;
};

// In a test: the server, or a skip that says plainly that no server binaries
// exist; where COINFOLD_REQUIRE_POSTGRES is set (as CI sets it), the missing
// server is a failure instead.
#define COINFOLD_NEED_SERVER(server)                            \
  auto* server = ::coinfold::testing::test_server::get();       \
  if (server == nullptr) {                                      \
    if (::coinfold::testing::test_server::binaries_present() || \
        std::getenv("COINFOLD_REQUIRE_POSTGRES") != nullptr)    \
      FAIL() << ::coinfold::testing::test_server::why();        \
    GTEST_SKIP() << ::coinfold::testing::test_server::why();    \
  }

}  // namespace coinfold::testing
