// The run time used from several threads at once: each thread raises into
// its own occurrence, files of different threads do not meet, and failure
// identities may be created anywhere. Run under the thread sanitizer too.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/exception_table.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/runtime/thread.h>
#include <coinfold/text_io/text_io.h>
#include "tests/support/process.h"

namespace {

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;

class run_time_environment : public ::testing::Environment {
 public:
  void SetUp() override { rt::moxinit(); }
  void TearDown() override { rt::moxfinal(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

constexpr int thread_count = 8;
constexpr int rounds = 2000;

std::string_view message_of(const rt::exception_occurrence& x) {
  return rt::exception_message(x);
}

// Each thread raises its own message, handles it, re-raises it from the
// handler to an outer one, and raises again by location; every handler must
// see its own thread's failure, message and identity.
TEST(Threads, EachHandlerSeesItsOwnFailure) {
  std::atomic<int> wrong = 0;
  std::atomic<int> handled = 0;
  std::vector<rt::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([t, &wrong, &handled] {
      for (int round = 0; round < rounds; ++round) {
        const std::string message =
            "thread " + std::to_string(t) + " round " + std::to_string(round);
        const std::string location =
            "unit_" + std::to_string(t) + ":" + std::to_string(round + 1) + " range check failed";
        rt::on_others(
            [&] {
              rt::on_failure(
                  &rt::constraint_error,
                  [&] { rt::raise_exception(&rt::constraint_error, message); },
                  [&](const rt::exception_occurrence& x) {
                    if (message_of(x) != message) ++wrong;
                    ++handled;
                    rt::reraise_occurrence(x);
                  });
            },
            [&](const rt::exception_occurrence& x) {
              if (x.id != &rt::constraint_error || message_of(x) != message) ++wrong;
              ++handled;
            });
        const std::string unit = "unit_" + std::to_string(t);
        try {
          rt::rcheck_12(unit.c_str(), round + 1);
        } catch (const rt::failure& f) {
          const rt::exception_occurrence& x = rt::current_occurrence();
          if (f.id() != &rt::constraint_error || x.id != f.id() || message_of(x) != location)
            ++wrong;
          ++handled;
        }
        try {
          rt::raise_exception(&rt::data_error, message);
        } catch (const rt::failure&) {
          try {
            rt::reraise();
          } catch (const rt::failure& f) {
            if (f.id() != &rt::data_error || message_of(rt::current_occurrence()) != message)
              ++wrong;
            ++handled;
          }
        }
      }
    });
  }
  for (rt::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(handled, thread_count * rounds * 4);
}

// Threads open, write, read back and close files of their own while others
// create failure identities, some of the same names at once, and walk the
// registry.
TEST(Threads, OwnFilesWhileIdentitiesAreCreated) {
  coinfold::testing::temp_dir dir;
  constexpr int file_threads = 6;
  constexpr int file_rounds = 60;
  constexpr int names = 400;
  std::atomic<int> wrong = 0;
  std::vector<rt::thread> threads;
  const int registered_before = rt::registered_exceptions_count();
  for (int t = 0; t < file_threads; ++t) {
    threads.emplace_back([t, &dir, &wrong] {
      for (int round = 0; round < file_rounds; ++round) {
        const std::string path = dir.file("f" + std::to_string(t) + "_" + std::to_string(round));
        const std::string line = "thread " + std::to_string(t) + " file " + std::to_string(round);
        tio::file_type file = nullptr;
        tio::create(file, tio::out_file, path);
        tio::put_line(file, line);
        tio::put(file, line);
        tio::close(file);
        tio::open(file, tio::in_file, path);
        if (tio::get_line(file) != line || tio::get_line(file) != line || !tio::end_of_file(file))
          ++wrong;
        if (round % 2 == 0) {
          tio::delete_file(file);
        } else {
          tio::close(file);
        }
        // A temporary file: its name goes on the list that shutdown empties.
        tio::create(file);
        tio::put_line(file, line);
        tio::close(file);
      }
    });
  }
  std::vector<rt::exception_id> first(names), second(names);
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([t, &first, &second, &wrong] {
      std::vector<rt::exception_id>& mine = t == 0 ? first : second;
      for (int n = 0; n < names; ++n) {
        const std::string name = "THREADS.CREATED_" + std::to_string(n);
        mine[static_cast<std::size_t>(n)] = rt::internal_exception(name, true);
        if (rt::internal_exception(name, false) != mine[static_cast<std::size_t>(n)]) ++wrong;
        rt::exception_id list[64];
        if (rt::get_registered_exceptions(list) < 0) ++wrong;
        if (rt::registered_exceptions_count() < 6) ++wrong;
      }
    });
  }
  for (rt::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(rt::registered_exceptions_count(), registered_before + names);
}

// A covered thread that pthread_exit ends or a cancellation reaches unwinds through the
// run time's handler to its start: the clean-up of its frames runs, nothing is reported, and
// the process goes on.
TEST(Threads, AnExitingOrCancelledThreadUnwindsThrough) {
  struct mark {
    std::atomic<int>& cleaned;
    ~mark() { ++cleaned; }
  };
  std::atomic<int> cleaned{0};
  std::atomic<bool> started{false};
  rt::thread exiting([&] {
    const mark m{cleaned};
    pthread_exit(nullptr);
  });
  exiting.join();
  rt::thread cancelled([&] {
    const mark m{cleaned};
    started = true;
    for (;;) pthread_testcancel();
  });
  while (!started) {
  }
  ASSERT_EQ(pthread_cancel(cancelled.native_handle()), 0);
  cancelled.join();
  EXPECT_EQ(cleaned, 2);
}

}  // namespace
