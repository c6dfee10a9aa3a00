#include <coinfold/money/ostream.h>

#include <string>

namespace coinfold::money::detail {

std::ostream& put_padded(std::ostream& os, const char* text, std::size_t n) {
  const std::ostream::sentry ready(os);
  if (!ready) return os;
  const std::streamsize width = os.width();
  const auto size = static_cast<std::streamsize>(n);
  const std::streamsize pad = width > size ? width - size : 0;
  const std::ios_base::fmtflags adjust = os.flags() & std::ios_base::adjustfield;
  std::streambuf& out = *os.rdbuf();
  const char fill = os.fill();
  bool good = true;
  const auto put = [&](const char* s, std::streamsize k) {
    if (k > 0 && out.sputn(s, k) != k) good = false;
  };
  const auto put_fill = [&] {
    for (std::streamsize k = 0; k < pad && good; ++k)
      if (std::char_traits<char>::eq_int_type(out.sputc(fill), std::char_traits<char>::eof()))
        good = false;
  };
  // With internal, "-3.00" in width 8 with fill * becomes "-***3.00"; under right adjustment signs
  // is 0, so the fill comes first.
  const std::streamsize signs =
      adjust == std::ios_base::internal && size > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (adjust == std::ios_base::left) {
    put(text, size);
    put_fill();
  } else {
    put(text, signs);
    put_fill();
    put(text + signs, size - signs);
  }
  // A width holds for one insertion; left set, it would pad the next output too.
  os.width(0);
  if (!good) os.setstate(std::ios_base::badbit);
  return os;
}

namespace {

// After an exception of the stream buffer: badbit set, and true when the
// exception goes on to the caller (badbit is in the stream's exceptions()).
bool buffer_failed(std::istream& is) {
  const std::ios_base::iostate mask = is.exceptions();
  if ((mask & std::ios_base::badbit) == 0) {
    is.setstate(std::ios_base::badbit);
    return false;
  }
  // badbit without the ios_base::failure that setstate would raise, then
  // the buffer's own exception.
  is.exceptions(std::ios_base::goodbit);
  is.setstate(std::ios_base::badbit);
  try {
    is.exceptions(mask);
  } catch (const std::ios_base::failure&) {  // NOLINT(bugprone-empty-catch): raised for badbit
  }
  return true;
}

// The sentry's skip of blanks, with an exception of the buffer taken as the
// run's own: one C++ library sets badbit there itself, another lets the
// exception pass with no bit set. A failure that the sentry's own state bits
// raise (eofbit or failbit in exceptions()) goes on as it is.
bool ready_for_input(std::istream& is) {
  try {
    return static_cast<bool>(std::istream::sentry(is));
  } catch (const std::ios_base::failure&) {
    if ((is.rdstate() & is.exceptions()) != 0) throw;
    if (buffer_failed(is)) throw;
  } catch (...) {
    if (buffer_failed(is)) throw;
  }
  return false;
}

}  // namespace

// As formatted input does: an exception of the stream buffer sets badbit,
// and it goes on to the caller only when badbit is in the stream's
// exceptions(). The state bits of the run itself are set after the reading,
// so that an ios_base::failure they raise is not taken for the buffer's.
std::ptrdiff_t get_amount_run(std::istream& is, char* text) {
  if (!ready_for_input(is)) return -1;
  using traits = std::char_traits<char>;
  std::streambuf& in = *is.rdbuf();
  std::size_t n = 0;
  std::size_t length = 0;
  bool at_end = false;
  try {
    for (traits::int_type c = in.sgetc();; c = in.snextc()) {
      if (traits::eq_int_type(c, traits::eof())) {
        at_end = true;
        break;
      }
      const char ch = traits::to_char_type(c);
      const bool belongs =
          (ch >= '0' && ch <= '9') || ch == '.' || (length == 0 && (ch == '+' || ch == '-'));
      if (!belongs) break;
      if (n < amount_run_last) text[n++] = ch;
      ++length;
    }
  } catch (...) {
    if (buffer_failed(is)) throw;
    return -1;
  }
  std::ios_base::iostate state = at_end ? std::ios_base::eofbit : std::ios_base::goodbit;
  if (length == 0 || length > amount_run_last) state |= std::ios_base::failbit;
  if (state != std::ios_base::goodbit) is.setstate(state);
  return state & std::ios_base::failbit ? -1 : static_cast<std::ptrdiff_t>(n);
}

}  // namespace coinfold::money::detail
