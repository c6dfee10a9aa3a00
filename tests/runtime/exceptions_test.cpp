// Identities, the registry, occurrences and their messages, in process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <coinfold/runtime/exception_table.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/last_chance.h>
#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::initialize_exception_table();
    rt::initialize_io_exceptions();
  }
};

using coinfold::testing::raised_by;

TEST_F(Registry, PredefinedBucketsAndOrder) {
  struct {
    const char* name;
    int bucket;
  } cases[] = {{"CONSTRAINT_ERROR", 3}, {"NUMERIC_ERROR", 3}, {"PROGRAM_ERROR", 10},
               {"STORAGE_ERROR", 21},   {"TASKING_ERROR", 1}, {"_ABORT_SIGNAL", 11}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::hash(c.name), c.bucket);
  }
  rt::initialize_exception_table();
  std::vector<rt::exception_id> list(6);
  EXPECT_EQ(rt::registered_exceptions_count(), 6);
  EXPECT_EQ(rt::get_registered_exceptions(list), 5);
  std::vector<rt::exception_id> expected = {&rt::tasking_error, &rt::constraint_error,
                                            &rt::numeric_error, &rt::program_error,
                                            &rt::_abort_signal, &rt::storage_error};
  EXPECT_EQ(list, expected);
}

TEST_F(Registry, WithIoIdentitiesAndShortList) {
  EXPECT_EQ(rt::registered_exceptions_count(), 14);
  std::vector<rt::exception_id> all(20, nullptr);
  EXPECT_EQ(rt::get_registered_exceptions(all), 13);
  std::vector<rt::exception_id> two(2);
  EXPECT_EQ(rt::get_registered_exceptions(two), 1);
  EXPECT_EQ(two[0], all[0]);
  EXPECT_EQ(rt::get_registered_exceptions(std::span<rt::exception_id>()), -1);
}

TEST_F(Registry, InternalException) {
  EXPECT_EQ(rt::internal_exception("CONSTRAINT_ERROR", true), &rt::constraint_error);
  EXPECT_EQ(rt::internal_exception("RUNTIME.IO_EXCEPTIONS.DATA_ERROR", false), &rt::data_error);
  EXPECT_EQ(rt::internal_exception("constraint_error", false), nullptr);
  EXPECT_EQ(rt::internal_exception("MY_ERROR", false), nullptr);
  rt::exception_id mine = rt::internal_exception("MY_ERROR", true);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->name_length, 9u);
  EXPECT_FALSE(mine->not_handled_by_others);
  EXPECT_EQ(mine->lang, 'A');
  EXPECT_EQ(rt::internal_exception("MY_ERROR", true), mine);
  EXPECT_EQ(rt::registered_exceptions_count(), 15);
  EXPECT_EQ(rt::string_to_eid("MY_ERROR"), mine);
  EXPECT_EQ(rt::string_to_eid(""), nullptr);
}

TEST(Identities, NamesAndLengths) {
  struct {
    rt::exception_id id;
    const char* name;
    const char* simple;
  } cases[] = {
      {&rt::constraint_error, "CONSTRAINT_ERROR", "CONSTRAINT_ERROR"},
      {&rt::_abort_signal, "_ABORT_SIGNAL", "_ABORT_SIGNAL"},
      {&rt::data_error, "RUNTIME.IO_EXCEPTIONS.DATA_ERROR", "DATA_ERROR"},
      {&rt::layout_error, "RUNTIME.IO_EXCEPTIONS.LAYOUT_ERROR", "LAYOUT_ERROR"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::exception_name(c.id), c.name);
    EXPECT_EQ(c.id->name_length, std::string(c.name).size() + 1);
    rt::exception_occurrence x;
    x.id = c.id;
    EXPECT_EQ(rt::exception_name_simple(x), c.simple);
    EXPECT_EQ(rt::eid_to_string(c.id), c.name);
  }
  EXPECT_TRUE(rt::_abort_signal.not_handled_by_others);
  EXPECT_FALSE(rt::numeric_error.not_handled_by_others);
  EXPECT_NE(&rt::numeric_error, &rt::constraint_error);
  EXPECT_EQ(rt::eid_to_string(nullptr), "");
}

TEST(Messages, LocationMessages) {
  const std::string f190(190, 'f'), f200(200, 'f'), f198(198, 'f'), f199(199, 'f');
  struct {
    const char* label;
    std::string file;
    int line;
    const char* reason;
    std::string message;
  } cases[] = {
      {"plain", "coinfold", 14, "range check failed", "coinfold:14 range check failed"},
      {"no reason", "coinfold", 14, nullptr, "coinfold:14"},
      {"empty reason", "coinfold", 14, "", "coinfold:14 "},
      {"line 0", "coinfold", 0, "explicit raise", "coinfold explicit raise"},
      {"negative line", "f", -3, nullptr, "f"},
      {"name of 200", f200, 14, "range check failed", f200},
      {"reason cut", f190, 14, "range check failed", f190 + ":14 range "},
      {"line does not fit", f198, 14, nullptr, f198},
      {"blank does not fit", f199, 0, "r", f199},
      {"last blank only", f198, 0, "reason", f198 + " r"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto x = raised_by([&] {
      rt::raise_with_location_and_msg(&rt::constraint_error, c.file.c_str(), c.line, c.reason);
    });
    EXPECT_EQ(rt::exception_message(x), c.message);
    EXPECT_EQ(x.msg_length, c.message.size());
  }
}

TEST(Messages, CheckEntryPoints) {
  using entry = void (*)(const char*, int);
  struct {
    entry check;
    rt::exception_id id;
    const char* reason;
  } cases[] = {
      {rt::rcheck_00, &rt::constraint_error, "access check failed"},
      {rt::rcheck_04, &rt::constraint_error, "explicit raise"},
      {rt::rcheck_05, &rt::constraint_error, "index check failed"},
      {rt::rcheck_08, &rt::constraint_error, "null Exception_Id"},
      {rt::rcheck_12, &rt::constraint_error, "range check failed"},
      {rt::rcheck_13, &rt::constraint_error, "tag check failed"},
      {rt::rcheck_14, &rt::program_error, "access before initialization"},
      {rt::rcheck_18, &rt::program_error, "explicit raise"},
      {rt::rcheck_19, &rt::program_error, "finalize/adjust raised exception"},
      {rt::rcheck_20, &rt::program_error, "implicit return with No_Return"},
      {rt::rcheck_27, &rt::program_error, "illegal use of remote access type"},
      {rt::rcheck_28, &rt::storage_error, "empty storage pool"},
      {rt::rcheck_29, &rt::storage_error, "explicit raise"},
      {rt::rcheck_32, &rt::storage_error, "restriction violation"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_FAILURE(c.check("unit", 7), c.id, std::string("unit:7 ") + c.reason);
  }
  EXPECT_FAILURE(rt::raise_constraint_error("a", 1), &rt::constraint_error, "a:1");
  EXPECT_FAILURE(rt::raise_program_error("a", 2), &rt::program_error, "a:2");
  EXPECT_FAILURE(rt::raise_storage_error_msg("a", 3, "x"), &rt::storage_error, "a:3 x");
  EXPECT_FAILURE(
      rt::raise_from_signal_handler(&rt::constraint_error, "EXCEPTION_INT_DIVIDE_BY_ZERO"),
      &rt::constraint_error, "EXCEPTION_INT_DIVIDE_BY_ZERO");
}

TEST(Raising, RaiseExceptionForms) {
  EXPECT_FAILURE(rt::raise_exception(&rt::use_error, std::string(300, 'x')), &rt::use_error,
                 std::string(200, 'x'));
  EXPECT_FAILURE(rt::raise_exception_no_defer(&rt::end_error, "e"), &rt::end_error, "e");
  // A null identity raises nothing and leaves the occurrence alone.
  auto before = raised_by([] { rt::raise_exception(&rt::data_error, "kept"); });
  rt::raise_exception(nullptr, "ignored");
  EXPECT_EQ(rt::current_occurrence().id, &rt::data_error);
  EXPECT_EQ(rt::exception_message(rt::current_occurrence()), "kept");
  rt::reraise_occurrence(rt::null_occurrence);
  EXPECT_EQ(rt::current_occurrence().id, before.id);
  // raise_with_msg keeps the message that is there.
  EXPECT_FAILURE(rt::raise_with_msg(&rt::program_error), &rt::program_error, "kept");
}

TEST(Raising, ReraiseAndSave) {
  auto first = raised_by([] { rt::raise_exception(&rt::name_error, "first"); });
  auto again = raised_by([] {
    try {
      rt::raise_exception(&rt::name_error, "first");
    } catch (const rt::failure&) {
      rt::reraise();
    }
  });
  EXPECT_EQ(again.id, &rt::name_error);
  EXPECT_EQ(rt::exception_message(again), "first");

  (void)raised_by([] { rt::raise_exception(&rt::use_error, "other"); });
  EXPECT_FAILURE(rt::reraise_occurrence(first), &rt::name_error, "first");
  EXPECT_FAILURE(rt::reraise_occurrence_always(first), &rt::name_error, "first");

  rt::exception_occurrence target;
  target.private_data = &target;
  target.exception_raised = true;
  rt::save_occurrence(target, first);
  EXPECT_EQ(target.id, &rt::name_error);
  EXPECT_EQ(rt::exception_message(target), "first");
  EXPECT_EQ(target.private_data, &target);
  EXPECT_TRUE(target.exception_raised);
  auto copy = rt::save_occurrence(first);
  EXPECT_EQ(rt::exception_message(*copy), "first");
  rt::transfer_occurrence(target, first);
  EXPECT_FALSE(target.exception_raised);
}

TEST(Raising, HandlersByIdentity) {
  std::string seen;
  rt::on_failure(
      &rt::data_error, [] { rt::raise_exception(&rt::data_error, "d"); },
      [&](const rt::exception_occurrence& x) { seen = rt::exception_message(x); });
  EXPECT_EQ(seen, "d");
  // Another identity passes through.
  auto x = raised_by([] {
    rt::on_failure(
        &rt::data_error, [] { rt::raise_exception(&rt::end_error, "e"); },
        [](const rt::exception_occurrence&) { ADD_FAILURE(); });
  });
  EXPECT_EQ(x.id, &rt::end_error);
  // A catch-all takes everything but _abort_signal.
  rt::on_others([] { rt::rcheck_12("coinfold", 14); },
                [&](const rt::exception_occurrence& o) { seen = rt::exception_message(o); });
  EXPECT_EQ(seen, "coinfold:14 range check failed");
  x = raised_by([] {
    rt::on_others([] { rt::raise_exception(&rt::_abort_signal, ""); },
                  [](const rt::exception_occurrence&) { ADD_FAILURE(); });
  });
  EXPECT_EQ(x.id, &rt::_abort_signal);
}

TEST(Queries, NullOccurrence) {
  rt::exception_occurrence empty;
  EXPECT_FAILURE((void)rt::exception_information(empty), &rt::constraint_error,
                 "a-except:671 explicit raise");
  EXPECT_FAILURE((void)rt::exception_message(empty), &rt::constraint_error,
                 "a-except:684 explicit raise");
  EXPECT_FAILURE((void)rt::exception_name(empty), &rt::constraint_error,
                 "a-except:697 explicit raise");
  EXPECT_EQ(rt::eo_to_string(empty), "");
  EXPECT_EQ(rt::null_occurrence.msg[0], ' ');
  EXPECT_EQ(rt::null_occurrence.msg[199], ' ');
}

class StreamForm : public Registry {};

TEST_F(StreamForm, InformationAndReadingBack) {
  rt::exception_occurrence x;
  x.id = &rt::data_error;
  x.msg_length = 3;
  std::memcpy(x.msg, "bad", 3);
  EXPECT_EQ(rt::exception_information(x),
            "Exception name: RUNTIME.IO_EXCEPTIONS.DATA_ERROR\nMessage: bad\n");
  x.pid = 42;
  x.num_tracebacks = 2;
  x.tracebacks[0] = reinterpret_cast<void*>(0x401a2b);
  x.tracebacks[1] = reinterpret_cast<void*>(0x1);
  const std::string full =
      "Exception name: RUNTIME.IO_EXCEPTIONS.DATA_ERROR\nMessage: bad\nPID: 42\n"
      "Call stack traceback locations:\n0x401a2b 0x1\n";
  EXPECT_EQ(rt::eo_to_string(x), full);
  EXPECT_EQ(rt::basic_exception_traceback(x), "Call stack traceback locations:\n0x401a2b 0x1\n");

  rt::exception_occurrence y = rt::string_to_eo(full);
  EXPECT_EQ(y.id, &rt::data_error);
  EXPECT_EQ(rt::exception_message(y), "bad");
  EXPECT_EQ(y.pid, 42u);
  ASSERT_EQ(y.num_tracebacks, 2);
  EXPECT_EQ(y.tracebacks[0], x.tracebacks[0]);
  EXPECT_EQ(y.tracebacks[1], x.tracebacks[1]);

  y = rt::string_to_eo("Exception name: NEW_ONE\n");
  EXPECT_EQ(y.id, rt::internal_exception("NEW_ONE", false));
  EXPECT_EQ(y.msg_length, 0u);
  EXPECT_EQ(rt::string_to_eo("").id, nullptr);
}

TEST_F(StreamForm, MalformedInput) {
  std::string fifty;
  for (int i = 1; i <= 51; ++i) fifty += (i > 1 ? " 0x" : "0x") + std::to_string(i);
  const std::string bad[] = {
      "Exception name: X",           // no line end
      "exception name: X\n",         // wrong header
      "Exception name: \n",          // no name
      "Exception name: X\nPID: \n",  // no number
      "Exception name: X\nPID: 1a\n",
      "Exception name: X\nGarbage\n",
      "Exception name: X\nCall stack traceback locations:\n",
      "Exception name: X\nCall stack traceback locations:\n0x1  0x2\n",
      "Exception name: X\nCall stack traceback locations:\n0xAB\n",
      "Exception name: X\nCall stack traceback locations:\n12\n",
      "Exception name: X\nCall stack traceback locations:\n" + fifty + "\n",
      "Exception name: X\nMessage: m\nMessage: n\n",
  };
  for (const std::string& s : bad) {
    SCOPED_TRACE(s);
    EXPECT_FAILURE((void)rt::string_to_eo(s), &rt::program_error,
                   "bad exception occurrence in stream input");
  }
}

TEST(AppendInfo, BoundedBuffer) {
  char buffer[5];
  std::span<char> info(buffer);
  int p = rt::append_info_string("abc", info, 0);
  p = rt::append_info_nat(1234, info, p);
  EXPECT_EQ(p, 5);
  EXPECT_EQ(std::string(buffer, 5), "abc12");
  p = rt::append_info_character('z', info, p);
  EXPECT_EQ(p, 5);
  p = rt::append_info_address(0xbeef, info, 0);
  EXPECT_EQ(std::string(buffer, 5), "0xbee");
  p = rt::append_info_address(0, info, 0);
  EXPECT_EQ(std::string(buffer, 3), "0x0");
}

}  // namespace
