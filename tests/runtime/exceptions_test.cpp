// Identities, the registry, occurrences and their messages, in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/exception_table.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/last_chance.h>
#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;

// The fixture rebuilds the process-wide exception table before a test, so identities that an
// earlier test created are not counted again. A test built on it starts from 14 registered
// identities: six predefined ones and eight for input and output. Tests written with plain TEST
// don't get this reset. Several of those rely instead on the current occurrence, which a raise
// sets and which stays readable after the failure has been caught, so the order of statements
// inside them matters.
class Registry : public ::testing::Test {
 protected:
  // The table has to be set up first: that call leaves just the six predefined identities, so
  // running it second would drop the eight that initialize_io_exceptions adds.
  void SetUp() override {
    rt::initialize_exception_table();
    rt::initialize_io_exceptions();
  }
};

using coinfold::testing::raised_by;

// Bucket numbers start at 1. For TASKING_ERROR the bytes XOR to 74, and 74 mod 37 + 1 gives 1; for
// STORAGE_ERROR they XOR to 94, which gives 21.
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
  // SetUp has already added the input and output identities; a second initialization takes the
  // table back to the six predefined ones, which the count and the list below depend on.
  rt::initialize_exception_table();
  std::vector<rt::exception_id> list(6);
  EXPECT_EQ(rt::registered_exceptions_count(), 6);
  // The result is the index of the last element filled, not a count: six identities give 5.
  EXPECT_EQ(rt::get_registered_exceptions(list), 5);
  // The walk goes through the buckets in ascending order: 1, 3, 3, 10, 11, 21. constraint_error
  // and numeric_error share bucket 3, where the one registered later comes first.
  std::vector<rt::exception_id> expected = {&rt::tasking_error, &rt::constraint_error,
                                            &rt::numeric_error, &rt::program_error,
                                            &rt::_abort_signal, &rt::storage_error};
  EXPECT_EQ(list, expected);
}

// A list may be longer or shorter than the registry. The returned index tells how much of it was
// filled, and -1 stands for nothing filled.
TEST_F(Registry, WithIoIdentitiesAndShortList) {
  EXPECT_EQ(rt::registered_exceptions_count(), 14);
  // Twenty slots for 14 identities: indexes 0 to 13 are filled, and the call returns 13.
  std::vector<rt::exception_id> all(20, nullptr);
  EXPECT_EQ(rt::get_registered_exceptions(all), 13);
  // With room for two, the walk stops at index 1 and starts at the same identity as the full list.
  std::vector<rt::exception_id> two(2);
  EXPECT_EQ(rt::get_registered_exceptions(two), 1);
  EXPECT_EQ(two[0], all[0]);
  EXPECT_EQ(rt::get_registered_exceptions(std::span<rt::exception_id>()), -1);
}

// The second argument decides what happens to an unknown name: true creates and registers an
// identity, false gives nullptr. A name that is already registered gives its existing identity
// either way, so creation never makes a duplicate here.
TEST_F(Registry, InternalException) {
  EXPECT_EQ(rt::internal_exception("CONSTRAINT_ERROR", true), &rt::constraint_error);
  EXPECT_EQ(rt::internal_exception("RUNTIME.IO_EXCEPTIONS.DATA_ERROR", false), &rt::data_error);
  // Lookup is case-sensitive: the lower-case spelling does not find CONSTRAINT_ERROR.
  EXPECT_EQ(rt::internal_exception("constraint_error", false), nullptr);
  EXPECT_EQ(rt::internal_exception("MY_ERROR", false), nullptr);
  rt::exception_id mine = rt::internal_exception("MY_ERROR", true);
  ASSERT_NE(mine, nullptr);
  // The length counts the terminating null: MY_ERROR has 8 characters, so the field holds 9.
  EXPECT_EQ(mine->name_length, 9u);
  EXPECT_FALSE(mine->not_handled_by_others);
  EXPECT_EQ(mine->lang, 'A');
  EXPECT_EQ(rt::internal_exception("MY_ERROR", true), mine);
  // The repeated request just above added nothing: 14 from the fixture plus one new identity make
  // 15.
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
  // The simple name is what follows the last dot, so a name without a dot is its own simple name.
  // Setting the id alone is enough for this query; the occurrence needs no message.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::exception_name(c.id), c.name);
    EXPECT_EQ(c.id->name_length, std::string(c.name).size() + 1);
    rt::exception_occurrence x;
    x.id = c.id;
    EXPECT_EQ(rt::exception_name_simple(x), c.simple);
    EXPECT_EQ(rt::eid_to_string(c.id), c.name);
  }
  // This flag is what keeps an identity out of catch-all handlers; HandlersByIdentity shows the
  // effect with on_others.
  EXPECT_TRUE(rt::_abort_signal.not_handled_by_others);
  EXPECT_FALSE(rt::numeric_error.not_handled_by_others);
  // The two are separate objects, so a handler that compares identities can tell them apart.
  EXPECT_NE(&rt::numeric_error, &rt::constraint_error);
  EXPECT_EQ(rt::eid_to_string(nullptr), "");
}

// A message is built as file, then a colon and the line, then a blank and the reason, within 200
// characters. The line number goes in whole or not at all, while the reason may be cut.
TEST(Messages, LocationMessages) {
  const std::string f190(190, 'f'), f200(200, 'f'), f198(198, 'f'), f199(199, 'f');
  // With a name of 190, ":14 " brings the length to 194 and leaves six characters, "range ". With
  // 198, ":14" would need 201, so it is left out. With 199 and no line, the blank would fit but no
  // character of the reason after it, so neither is written. A null reason adds nothing, whereas
  // an empty one still adds the blank; a line of 0 or below is omitted.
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
    // The stored length has to match the shortened message, since readers of msg go by msg_length.
    EXPECT_EQ(x.msg_length, c.message.size());
  }
}

// The numbered entry points take just a file and a line; the identity and the reason are fixed by
// the number. This table takes samples from each of the three identities, including the first and
// last code of each group.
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
  // These forms carry no reason, so the message ends after the line number, without a trailing
  // blank. The _msg form below appends the text it is given.
  EXPECT_FAILURE(rt::raise_constraint_error("a", 1), &rt::constraint_error, "a:1");
  EXPECT_FAILURE(rt::raise_program_error("a", 2), &rt::program_error, "a:2");
  EXPECT_FAILURE(rt::raise_storage_error_msg("a", 3, "x"), &rt::storage_error, "a:3 x");
  // The text given here becomes the whole message: no file or line is put in front of it.
  EXPECT_FAILURE(
      rt::raise_from_signal_handler(&rt::constraint_error, "EXCEPTION_INT_DIVIDE_BY_ZERO"),
      &rt::constraint_error, "EXCEPTION_INT_DIVIDE_BY_ZERO");
}

// The statements depend on each other through the current occurrence: the raise of "kept" must
// come after the two raises above it, and the calls that follow must leave it in place for the
// last check to find that message.
TEST(Raising, RaiseExceptionForms) {
  EXPECT_FAILURE(rt::raise_exception(&rt::use_error, std::string(300, 'x')), &rt::use_error,
                 std::string(200, 'x'));
  EXPECT_FAILURE(rt::raise_exception_no_defer(&rt::end_error, "e"), &rt::end_error, "e");
  // A null identity raises nothing and leaves the occurrence alone.
  auto before = raised_by([] { rt::raise_exception(&rt::data_error, "kept"); });
  rt::raise_exception(nullptr, "ignored");
  EXPECT_EQ(rt::current_occurrence().id, &rt::data_error);
  EXPECT_EQ(rt::exception_message(rt::current_occurrence()), "kept");
  // An occurrence without an identity is likewise not raised, so control simply goes on to the
  // next line.
  rt::reraise_occurrence(rt::null_occurrence);
  EXPECT_EQ(rt::current_occurrence().id, before.id);
  // raise_with_msg keeps the message that is there.
  EXPECT_FAILURE(rt::raise_with_msg(&rt::program_error), &rt::program_error, "kept");
}

// Covers the ways to raise again, from the current occurrence or from a saved one, and then the
// difference between saving and transferring into an existing target.
TEST(Raising, ReraiseAndSave) {
  auto first = raised_by([] { rt::raise_exception(&rt::name_error, "first"); });
  auto again = raised_by([] {
    try {
      rt::raise_exception(&rt::name_error, "first");
    } catch (const rt::failure&) {
      // No argument is needed: the identity and message come from the current occurrence, which
      // the raise above has just set.
      rt::reraise();
    }
  });
  EXPECT_EQ(again.id, &rt::name_error);
  EXPECT_EQ(rt::exception_message(again), "first");

  (void)raised_by([] { rt::raise_exception(&rt::use_error, "other"); });
  // By now the current occurrence is use_error with "other", so getting name_error and "first"
  // shows that the argument is what gets raised.
  EXPECT_FAILURE(rt::reraise_occurrence(first), &rt::name_error, "first");
  EXPECT_FAILURE(rt::reraise_occurrence_always(first), &rt::name_error, "first");

  // The target gets values that differ from those in first, so that it can be seen which fields
  // saving overwrites. The identity and message are replaced, but private_data and
  // exception_raised remain the target's own.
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
  // Unlike the save above, a transfer does not preserve the target's exception_raised, which goes
  // from true to false.
  rt::transfer_occurrence(target, first);
  EXPECT_FALSE(target.exception_raised);
}

// on_failure runs its first callable and calls the second just for the given identity; on_others
// does so for identities not marked not_handled_by_others. A failure that isn't taken goes on to
// the caller, where raised_by picks it up.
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
  // _abort_signal has not_handled_by_others set, so the handler must not run and the failure has
  // to come out of on_others.
  x = raised_by([] {
    rt::on_others([] { rt::raise_exception(&rt::_abort_signal, ""); },
                  [](const rt::exception_occurrence&) { ADD_FAILURE(); });
  });
  EXPECT_EQ(x.id, &rt::_abort_signal);
}

// An occurrence with a null id has no name, message or information to give: these three queries
// raise constraint_error, each with its own location text. eo_to_string is the exception and
// returns an empty text.
TEST(Queries, NullOccurrence) {
  rt::exception_occurrence empty;
  EXPECT_FAILURE((void)rt::exception_information(empty), &rt::constraint_error,
                 "a-except:671 explicit raise");
  EXPECT_FAILURE((void)rt::exception_message(empty), &rt::constraint_error,
                 "a-except:684 explicit raise");
  EXPECT_FAILURE((void)rt::exception_name(empty), &rt::constraint_error,
                 "a-except:697 explicit raise");
  EXPECT_EQ(rt::eo_to_string(empty), "");
  // The message area of the null occurrence is filled with blanks, not null bytes; the first and
  // the 200th character are checked.
  EXPECT_EQ(rt::null_occurrence.msg[0], ' ');
  EXPECT_EQ(rt::null_occurrence.msg[199], ' ');
}

class StreamForm : public Registry {};

// The occurrence is filled by hand, written as text and read back. Parts that are absent are left
// out of the text: with pid and num_tracebacks still 0, only the name and message lines appear.
TEST_F(StreamForm, InformationAndReadingBack) {
  rt::exception_occurrence x;
  x.id = &rt::data_error;
  x.msg_length = 3;
  std::memcpy(x.msg, "bad", 3);
  EXPECT_EQ(rt::exception_information(x),
            "Exception name: RUNTIME.IO_EXCEPTIONS.DATA_ERROR\nMessage: bad\n");
  x.pid = 42;
  x.num_tracebacks = 2;
  // Addresses are written as 0x and lower-case hexadecimal digits without leading zeros, with one
  // blank between them. The reader requires the same form, as MalformedInput shows.
  x.tracebacks[0] = reinterpret_cast<void*>(0x401a2b);
  x.tracebacks[1] = reinterpret_cast<void*>(0x1);
  const std::string full =
      "Exception name: RUNTIME.IO_EXCEPTIONS.DATA_ERROR\nMessage: bad\nPID: 42\n"
      "Call stack traceback locations:\n0x401a2b 0x1\n";
  EXPECT_EQ(rt::eo_to_string(x), full);
  // This gives the traceback part alone, header line included, without name, message or PID.
  EXPECT_EQ(rt::basic_exception_traceback(x), "Call stack traceback locations:\n0x401a2b 0x1\n");

  rt::exception_occurrence y = rt::string_to_eo(full);
  EXPECT_EQ(y.id, &rt::data_error);
  EXPECT_EQ(rt::exception_message(y), "bad");
  EXPECT_EQ(y.pid, 42u);
  ASSERT_EQ(y.num_tracebacks, 2);
  EXPECT_EQ(y.tracebacks[0], x.tracebacks[0]);
  EXPECT_EQ(y.tracebacks[1], x.tracebacks[1]);

  // The name line is the one part that must be there when the text isn't empty. NEW_ONE is not
  // among the fixture's identities, and the lookup with false must agree with what the reader
  // stored in y.
  y = rt::string_to_eo("Exception name: NEW_ONE\n");
  EXPECT_EQ(y.id, rt::internal_exception("NEW_ONE", false));
  EXPECT_EQ(y.msg_length, 0u);
  // An empty text is not malformed: it gives an occurrence with a null id, the counterpart of what
  // eo_to_string writes for one.
  EXPECT_EQ(rt::string_to_eo("").id, nullptr);
}

// Each text breaks one rule of the form and must be refused as a whole. Besides the cases named
// beside them, a traceback header needs at least one address, two blanks between addresses,
// upper-case digits and a missing 0x are errors, and a second Message line is not accepted.
TEST_F(StreamForm, MalformedInput) {
  std::string fifty;
  // Builds 51 addresses, 0x1 to 0x51. Decimal digits are valid hexadecimal ones, so the addresses
  // are well formed and it is their number that makes the text unacceptable.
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

// Each append writes at the given position and returns the next one, so calls can be chained.
// Whatever doesn't fit in the span is dropped without a failure, and the position never passes the
// end of the span.
TEST(AppendInfo, BoundedBuffer) {
  char buffer[5];
  std::span<char> info(buffer);
  int p = rt::append_info_string("abc", info, 0);
  // "abc" has moved the position to 3, which leaves two places: 1234 is cut to "12", the leading
  // digits, and the position becomes 5.
  p = rt::append_info_nat(1234, info, p);
  EXPECT_EQ(p, 5);
  EXPECT_EQ(std::string(buffer, 5), "abc12");
  p = rt::append_info_character('z', info, p);
  EXPECT_EQ(p, 5);
  // Starting again at 0 overwrites the old text. 0xbeef needs six characters, so the last digit is
  // lost.
  p = rt::append_info_address(0xbeef, info, 0);
  EXPECT_EQ(std::string(buffer, 5), "0xbee");
  // Zero still gets one digit. Only the first three characters are compared, because the two after
  // them are left from the previous append.
  p = rt::append_info_address(0, info, 0);
  EXPECT_EQ(std::string(buffer, 3), "0x0");
}

// Goes through all 33 codes: 0 to 13 raise constraint_error, 14 to 27 program_error and 28 to 32
// storage_error. "explicit raise" occurs in each group, so the reason alone doesn't identify a
// code.
TEST(Messages, EveryCheckCode) {
  using entry = void (*)(const char*, int);
  struct {
    entry check;
    rt::exception_id id;
    const char* reason;
  } cases[] = {
      {rt::rcheck_00, &rt::constraint_error, "access check failed"},
      {rt::rcheck_01, &rt::constraint_error, "access parameter is null"},
      {rt::rcheck_02, &rt::constraint_error, "discriminant check failed"},
      {rt::rcheck_03, &rt::constraint_error, "divide by zero"},
      {rt::rcheck_04, &rt::constraint_error, "explicit raise"},
      {rt::rcheck_05, &rt::constraint_error, "index check failed"},
      {rt::rcheck_06, &rt::constraint_error, "invalid data"},
      {rt::rcheck_07, &rt::constraint_error, "length check failed"},
      {rt::rcheck_08, &rt::constraint_error, "null Exception_Id"},
      {rt::rcheck_09, &rt::constraint_error, "null-exclusion check failed"},
      {rt::rcheck_10, &rt::constraint_error, "overflow check failed"},
      {rt::rcheck_11, &rt::constraint_error, "partition check failed"},
      {rt::rcheck_12, &rt::constraint_error, "range check failed"},
      {rt::rcheck_13, &rt::constraint_error, "tag check failed"},
      {rt::rcheck_14, &rt::program_error, "access before initialization"},
      {rt::rcheck_15, &rt::program_error, "accessibility check failed"},
      {rt::rcheck_16, &rt::program_error, "all guards closed"},
      {rt::rcheck_17, &rt::program_error, "duplicated entry address"},
      {rt::rcheck_18, &rt::program_error, "explicit raise"},
      {rt::rcheck_19, &rt::program_error, "finalize/adjust raised exception"},
      {rt::rcheck_20, &rt::program_error, "implicit return with No_Return"},
      {rt::rcheck_21, &rt::program_error, "misaligned address value"},
      {rt::rcheck_22, &rt::program_error, "missing return"},
      {rt::rcheck_23, &rt::program_error, "overlaid controlled object"},
      {rt::rcheck_24, &rt::program_error, "potentially blocking operation"},
      {rt::rcheck_25, &rt::program_error, "stubbed subprogram called"},
      {rt::rcheck_26, &rt::program_error, "unchecked union restriction"},
      {rt::rcheck_27, &rt::program_error, "illegal use of remote access type"},
      {rt::rcheck_28, &rt::storage_error, "empty storage pool"},
      {rt::rcheck_29, &rt::storage_error, "explicit raise"},
      {rt::rcheck_30, &rt::storage_error, "infinite recursion"},
      {rt::rcheck_31, &rt::storage_error, "object too large"},
      {rt::rcheck_32, &rt::storage_error, "restriction violation"},
  };
  const std::string f190(190, 'g');
  for (auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_FAILURE(c.check("coinfold", 14), c.id, std::string("coinfold:14 ") + c.reason);
    // A line of 0 leaves out the colon and the number, but the blank before the reason stays.
    EXPECT_FAILURE(c.check("a-textio", 0), c.id, std::string("a-textio ") + c.reason);
    // Cut at the 200th character of the message, the location kept whole.
    EXPECT_FAILURE(c.check(f190.c_str(), 14), c.id, (f190 + ":14 " + c.reason).substr(0, 200));
  }
}

TEST(Messages, PlainMessagesAreCutAt200) {
  const std::string m300(300, 'q');
  const std::string m200(200, 'q');
  struct {
    const char* label;
    // The lambdas below capture nothing, so they convert to this plain function pointer. That lets
    // one table hold entry points that take a C string and ones that take a std::string.
    void (*raise)(const std::string&);
    std::string message;
    std::string kept;
  } cases[] = {
      {"from a signal handler, long",
       [](const std::string& m) { rt::raise_from_signal_handler(&rt::program_error, m.c_str()); },
       m300, m200},
      {"from a signal handler, 200",
       [](const std::string& m) { rt::raise_from_signal_handler(&rt::program_error, m.c_str()); },
       m200, m200},
      {"from a signal handler, empty",
       [](const std::string& m) { rt::raise_from_signal_handler(&rt::program_error, m.c_str()); },
       "", ""},
      {"raise_exception, 201",
       [](const std::string& m) { rt::raise_exception(&rt::program_error, m); }, m200 + "r", m200},
      {"raise_exception_no_defer, long",
       [](const std::string& m) { rt::raise_exception_no_defer(&rt::program_error, m); }, m300,
       m200},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto x = raised_by([&] { c.raise(c.message); });
    EXPECT_EQ(x.id, &rt::program_error);
    EXPECT_EQ(rt::exception_message(x), c.kept);
    // Checked separately from the text, since a length left at 300 or 201 would describe more
    // characters than are kept.
    EXPECT_EQ(rt::exception_msg_len(x), c.kept.size());
    // A newly raised occurrence starts without a call chain or a partition number; compare
    // reraising, which keeps both.
    EXPECT_EQ(x.num_tracebacks, 0);
    EXPECT_EQ(x.pid, 0u);
  }
}

// The registry's walk, from an independent model: bucket (XOR of the name's bytes) mod 37 + 1,
// buckets in order, each chain newest first.
TEST_F(Registry, IterationOrderFollowsTheHash) {
  // The order of this array matters: later entries go in front of earlier ones in the same bucket.
  // constraint_error, for example, follows numeric_error here and so precedes it in the walk.
  rt::exception_id in_registration_order[] = {
      &rt::_abort_signal, &rt::tasking_error,    &rt::storage_error, &rt::program_error,
      &rt::numeric_error, &rt::constraint_error, &rt::status_error,  &rt::mode_error,
      &rt::name_error,    &rt::use_error,        &rt::device_error,  &rt::end_error,
      &rt::data_error,    &rt::layout_error};
  // Buckets are numbered 1 to 37, so 38 elements allow direct indexing; element 0 stays empty and
  // adds nothing to the expected list.
  std::vector<std::vector<rt::exception_id>> buckets(38);
  for (rt::exception_id e : in_registration_order) {
    unsigned x = 0;
    for (const char* c = e->full_name; *c; ++c) x ^= static_cast<unsigned char>(*c);
    const int bucket = static_cast<int>(x % 37 + 1);
    EXPECT_EQ(rt::hash(e->full_name), bucket) << e->full_name;
    // Inserting at the front makes the chain newest first, which appending would reverse.
    buckets[static_cast<std::size_t>(bucket)].insert(
        buckets[static_cast<std::size_t>(bucket)].begin(), e);
  }
  std::vector<rt::exception_id> expected;
  for (const auto& b : buckets) expected.insert(expected.end(), b.begin(), b.end());
  std::vector<rt::exception_id> list(14);
  EXPECT_EQ(rt::get_registered_exceptions(list), 13);
  EXPECT_EQ(list, expected);
  // A created identity goes to the head of its bucket.
  rt::exception_id mine = rt::internal_exception("CONSTRAINT_ERROR_", true);
  std::vector<rt::exception_id> more(15);
  EXPECT_EQ(rt::get_registered_exceptions(more), 14);
  auto at = std::find(more.begin(), more.end(), mine);
  ASSERT_NE(at, more.end());
  // Being at the head means that the entry before it, if there is one, lies in a lower bucket; an
  // equal bucket would mean an older identity came first. The test for begin has to stay on the
  // left, since at[-1] may not be read there.
  EXPECT_TRUE(at == more.begin() || rt::hash(at[-1]->full_name) < rt::hash(mine->full_name));
}

// A name that starts with an underscore suppresses both the name line and the message line, even
// when there is a message. The PID line depends only on pid being nonzero, so it can stand alone,
// and without it the text is empty.
TEST(Information, UnderscoreNamesAndPartitionLine) {
  struct {
    const char* label;
    rt::exception_id id;
    const char* message;
    std::uint32_t pid;
    std::string text;
  } cases[] = {
      {"no message", &rt::program_error, "", 0, "Exception name: PROGRAM_ERROR\n"},
      {"message", &rt::constraint_error, "coinfold:14 range check failed", 0,
       "Exception name: CONSTRAINT_ERROR\nMessage: coinfold:14 range check failed\n"},
      {"underscore", &rt::_abort_signal, "m", 0, ""},
      {"underscore with partition", &rt::_abort_signal, "m", 7, "PID: 7\n"},
      {"partition", &rt::tasking_error, "", 1234, "Exception name: TASKING_ERROR\nPID: 1234\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    rt::exception_occurrence x;
    x.id = c.id;
    x.msg_length = static_cast<std::uint32_t>(std::strlen(c.message));
    // The copy leaves out the terminating null; msg_length alone marks where the message ends.
    std::memcpy(x.msg, c.message, x.msg_length);
    x.pid = c.pid;
    EXPECT_EQ(rt::exception_information(x), c.text);
    EXPECT_EQ(rt::basic_exception_traceback(x), "");
  }
  // A message of 200 characters is given whole.
  rt::exception_occurrence x;
  x.id = &rt::use_error;
  x.msg_length = 200;
  // The array is filled to its end and has no terminator, so the text comes out right only if the
  // reader stops at msg_length.
  std::fill(std::begin(x.msg), std::end(x.msg), 'w');
  EXPECT_EQ(
      rt::exception_information(x),
      "Exception name: RUNTIME.IO_EXCEPTIONS.USE_ERROR\nMessage: " + std::string(200, 'w') + "\n");
}

// The same values must survive three routes: reraising an occurrence, reraising the current one,
// and saving to a new copy.
TEST(Raising, ReraiseKeepsTheCallChainAndSaveCopiesIt) {
  rt::exception_occurrence x;
  x.id = &rt::end_error;
  x.msg_length = 2;
  std::memcpy(x.msg, "ab", 2);
  x.num_tracebacks = 3;
  for (int i = 0; i < 3; ++i) x.tracebacks[i] = reinterpret_cast<void*>(0x1000 + i);
  x.pid = 5;
  x.cleanup_flag = true;
  auto y = raised_by([&] { rt::reraise_occurrence(x); });
  EXPECT_EQ(y.id, &rt::end_error);
  EXPECT_EQ(rt::exception_message(y), "ab");
  ASSERT_EQ(y.num_tracebacks, 3);
  EXPECT_EQ(y.tracebacks[2], x.tracebacks[2]);
  EXPECT_EQ(y.pid, 5u);
  // Called outside a handler: the previous failure was already caught by raised_by, yet the
  // current occurrence still holds its message and three addresses.
  auto z = raised_by([] { rt::reraise(); });
  EXPECT_EQ(z.num_tracebacks, 3);
  EXPECT_EQ(rt::exception_message(z), "ab");
  auto copy = rt::save_occurrence(x);
  EXPECT_EQ(copy->num_tracebacks, 3);
  EXPECT_EQ(copy->tracebacks[1], x.tracebacks[1]);
  EXPECT_EQ(copy->pid, 5u);
  EXPECT_TRUE(copy->cleanup_flag);
  // The new copy has no private_data of its own to keep, so it is null, whereas saving into an
  // existing target leaves that target's pointer as it was.
  EXPECT_EQ(copy->private_data, nullptr);
}

}  // namespace
