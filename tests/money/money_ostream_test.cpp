// The money types on standard streams: << as a number is written, >> with
// the strict rule, the character after the amount left in the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <iomanip>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

// The facade brings the streams with the types.
#include <coinfold/coinfold.h>
#include "tests/support/money_types.h"

namespace {

namespace money = coinfold::money;
using coinfold::testing::balance;
using money::dollars;

template <class T, class Set>
std::string written(T x, Set set) {
  // A fresh stream for each call, so flags and fill set by one case cannot reach the next. Within
  // a call they stay for the second amount, as "+3000.00|+3000.00" shows; a width left over would
  // pad the '|'.
  std::ostringstream out;
  set(out);
  out << x << '|' << x;  // the width applies to the first only
  return out.str();
}

TEST(MoneyOstream, WrittenAsANumber) {
  const dollars total = dollars::from_count(300'000);
  // At scale 3 a count of -5 is -0.005, which puts the sign in front of a zero whole part.
  const balance minus = balance::from_count(-5);
  using os = std::ostream;
  struct {
    const char* label;
    std::string text;
    const char* want;
  } cases[] = {
      {"plain", written(total, [](os&) {}), "3000.00|3000.00"},
      {"width", written(total, [](os& o) { o << std::setw(10); }), "   3000.00|3000.00"},
      {"narrow width", written(total, [](os& o) { o << std::setw(2); }), "3000.00|3000.00"},
      {"left with a fill",
       written(total, [](os& o) { o << std::left << std::setfill('*') << std::setw(10); }),
       "3000.00***|3000.00"},
      {"showpos", written(dollars::from_count(0), [](os& o) { o << std::showpos; }), "+0.00|+0.00"},
      {"internal after the plus",
       written(total, [](os& o) { o << std::showpos << std::internal << std::setw(10); }),
       "+  3000.00|+3000.00"},
      {"internal after the minus",
       written(minus, [](os& o) { o << std::internal << std::setfill('0') << std::setw(9); }),
       "-0000.005|-0.005"},
      {"precision is not used", written(minus, [](os& o) { o << std::setprecision(1); }),
       "-0.005|-0.005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, c.want);
  }
}

TEST(MoneyOstream, AFailedStreamTakesNothing) {
  std::ostringstream out;
  // With failbit already set, the insertion must write no part of the amount.
  out.setstate(std::ios_base::failbit);
  out << dollars::from_count(1);
  EXPECT_EQ(out.str(), "");
}

TEST(MoneyIstream, StrictReadsAndWhatTheyLeave) {
  const std::int32_t unchanged = 4242;
  struct {
    const char* text;
    bool good;
    std::int32_t count;
    // The longest run that looks like an amount is taken before it is judged: "12.345 next" has a
    // decimal too many, yet only " next" remains. A character that cannot continue the run stays,
    // so "1e5" reads as 1.00 and leaves "e5".
    const char* rest;  // what the stream still holds
    bool eof;
  } cases[] = {
      {"12.50", true, 1250, "", true},
      {"  12.50 next", true, 1250, " next", false},
      {"\n\t+7\n", true, 700, "\n", false},
      {"12.50,USD", true, 1250, ",USD", false},
      {"1e5", true, 100, "e5", false},
      {"5-3", true, 500, "-3", false},
      {"100000.00", true, 10'000'000, "", true},
      {"12.345", false, unchanged, "", true},
      {"12.345 next", false, unchanged, " next", false},
      {"1.2.3;", false, unchanged, ";", false},
      {"5.", false, unchanged, "", true},
      {".5", false, unchanged, "", true},
      {"-0.01", false, unchanged, "", true},
      {"100000.01", false, unchanged, "", true},
      {"abc", false, unchanged, "abc", false},
      {"--1", false, unchanged, "-1", false},
      {"", false, unchanged, "", true},
      {"   ", false, unchanged, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    dollars d = dollars::from_count(unchanged);
    in >> d;
    // Tested with fail and not good, because an amount that ends the text sets eofbit and is still
    // a success.
    EXPECT_EQ(!in.fail(), c.good);
    // Has to come before in.clear(), which wipes the flag.
    EXPECT_EQ(in.eof(), c.eof);
    EXPECT_EQ(d.count(), c.count);
    in.clear();
    // These iterators read the buffer itself and skip no blanks, so the space in " next" is kept.
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(MoneyIstream, NoSkipAndALongRun) {
  dollars d;
  std::istringstream blank(" 5");
  // Without skipping, the blank is the first character seen, and no amount starts with one.
  blank >> std::noskipws >> d;
  EXPECT_TRUE(blank.fail());
  // Leading zeros are an amount however many there are, up to the run's
  // length; a longer run is refused whole.
  std::istringstream fits(std::string(money::amount_run_last - 1, '0') + "1 x");
  // The zeros and the 1 make a run of exactly amount_run_last characters, the longest accepted;
  // its value is 1.00, a count of 100.
  fits >> d;
  EXPECT_FALSE(fits.fail());
  EXPECT_EQ(d, dollars::from_count(100));
  // One zero more passes the limit. The run is refused but still consumed to its end, which leaves
  // " x".
  std::istringstream longer(std::string(money::amount_run_last, '0') + "1 x");
  longer >> d;
  EXPECT_TRUE(longer.fail());
  // getline extracts nothing while failbit is set, so the state is cleared first.
  longer.clear();
  std::string rest;
  std::getline(longer, rest);
  EXPECT_EQ(rest, " x");
}

// A stream buffer that gives its text and then throws from underflow.
struct buffer_fault : std::exception {
  const char* what() const noexcept override { return "buffer fault"; }
};
class throwing_buffer : public std::streambuf {
 public:
  explicit throwing_buffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw buffer_fault(); }

 private:
  std::string text_;
};

// What a read did: the stream's state after it, whether it threw, and what.
struct read_outcome {
  std::ios_base::iostate state;
  bool threw_fault;
  bool threw_other;
  bool operator==(const read_outcome&) const = default;
};

template <class T>
read_outcome read_from(const std::string& text, bool skip, std::ios_base::iostate mask, T& x) {
  throwing_buffer buffer(text);
  std::istream in(&buffer);
  if (!skip) in >> std::noskipws;
  in.exceptions(mask);
  read_outcome r{};
  try {
    in >> x;
  } catch (const buffer_fault&) {
    r.threw_fault = true;
  } catch (...) {
    r.threw_other = true;
  }
  r.state = in.rdstate();
  return r;
}

// An exception of the stream buffer, wherever the read meets it, is what
// formatted input makes of it: badbit set, the exception on to the caller
// only when badbit is in exceptions(), the value as it was. >> of an int
// on the same buffer is the model.
TEST(MoneyIstream, AnExceptionOfTheBufferSetsBadbit) {
  using state = std::ios_base;
  struct {
    const char* label;
    const char* text;
    bool skip;
  } reads[] = {
      {"at once", "", true},
      {"at once, no skip", "", false},
      {"after blanks", "  ", true},
      {"after digits", "12", true},
      {"after digits, no skip", "12", false},
      {"after blanks and a sign", " -12", true},
  };
  const std::ios_base::iostate masks[] = {state::goodbit, state::failbit, state::eofbit,
                                          state::badbit, state::badbit | state::failbit};
  for (const auto& c : reads) {
    for (const std::ios_base::iostate mask : masks) {
      SCOPED_TRACE(std::string(c.label) + ", exceptions " + std::to_string(mask));
      int n = 7;
      dollars d = dollars::from_count(7);
      read_outcome want = read_from(c.text, c.skip, mask, n);
      // One C++ library's sentry lets the buffer's exception out of its skip
      // of blanks with no bit set; the amount's read sets badbit there too,
      // as the rule says.
      if ((want.state & state::badbit) == 0) {
        EXPECT_TRUE(want.threw_fault);
        want = {want.state | state::badbit, (mask & state::badbit) != 0, false};
      }
      const read_outcome got = read_from(c.text, c.skip, mask, d);
      EXPECT_EQ(got.state, want.state);
      EXPECT_EQ(got.threw_fault, want.threw_fault);
      EXPECT_EQ(got.threw_other, want.threw_other);
      EXPECT_EQ(d.count(), 7);
    }
  }
}

TEST(MoneyStreams, WhatIsWrittenIsRead) {
  std::stringstream io;
  const balance values[] = {balance::from_count(-1'000'000), balance::from_count(-5),
                            balance::from_count(0), balance::from_count(999'999)};
  // The width is set anew for each value because every insertion resets it. The padding in front
  // is skipped again by >>, and the blank behind ends each amount's run.
  for (const balance b : values) io << std::setw(12) << b << ' ';
  for (const balance b : values) {
    balance r;
    io >> r;
    // The values include the type's lower bound, -1000.000, and a negative amount smaller than
    // one.
    EXPECT_EQ(r, b);
  }
}

}  // namespace
