/*
 * Raises failures, hands them to handlers, traces them and converts occurrences to and from text.
 * A raise first fills the calling thread's own occurrence with identity and message; propagate
 * then adds the call chain, if asked for, and throws a failure that carries the identity. Handlers
 * are landings in a per-thread list, searched from the innermost outwards, and they read the
 * details from the same occurrence, so the next raise on that thread overwrites them unless they
 * were saved. A fault that must not run any handler goes through end_in_place, which reports and
 * aborts.
 */
#include <coinfold/runtime/exceptions.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <coinfold/runtime/exception_information.h>
#include <coinfold/runtime/internal/exception_table.h>
#include <coinfold/runtime/internal/landing.h>
#include <coinfold/runtime/internal/out_of_memory.h>
#include <coinfold/runtime/internal/system_lock.h>
#include <coinfold/runtime/internal/traceback.h>
#include <coinfold/runtime/platform/faults.h>
#include <coinfold/runtime/platform/process.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature.
#define COINFOLD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call, even
// behind a defined() on the same line.
#define COINFOLD_ASAN 1
#endif
#endif
#ifdef COINFOLD_ASAN
#include <sanitizer/asan_interface.h>
#endif

// Code on the raise path lives in its own section, so that a captured call
// chain can leave it out: the chain starts where the failure was raised.
#define RAISE_PATH __attribute__((section("coinfold_raise"), noinline))

// The linker supplies these two symbols as the bounds of the section, which it does only for
// section names that are valid C identifiers. Renaming the section means renaming both.
extern "C" const char __start_coinfold_raise[];
extern "C" const char __stop_coinfold_raise[];

namespace coinfold::runtime {

namespace {

// Each thread raises into its own occurrence, so that a handler reads its
// own thread's failure, message and call chain.
thread_local exception_occurrence the_occurrence;

exception_occurrence make_null_occurrence() {
  exception_occurrence x;
  std::fill(std::begin(x.msg), std::end(x.msg), ' ');
  return x;
}

// Leaves the old message bytes in place, as a length of 0 already makes them unused. Clearing
// num_tracebacks matters: capture_call_chain takes a non-zero count to mean that the chain is
// already there.
void reset_occurrence(exception_id e) {
  exception_occurrence& x = the_occurrence;
  x.exception_raised = false;
  x.id = e;
  x.num_tracebacks = 0;
  x.pid = 0;
  x.msg_length = 0;
  x.cleanup_flag = false;
}

// Does not check the capacity; callers make sure that msg_length is below max_message_length.
void append_msg(char c) {
  exception_occurrence& x = the_occurrence;
  x.msg[x.msg_length++] = c;
}

// "file:line reason", cut to the message capacity: a line number that does
// not fit is left out whole, and the blank goes only with a reason.
void set_exception_c_msg(exception_id e, const char* file, int line, const char* reason) {
  exception_occurrence& x = the_occurrence;
  reset_occurrence(e);
  // file must not be null, whereas reason may be. With a.cpp, 12 and the reason bad, the message
  // becomes a.cpp:12 bad.
  for (const char* f = file; *f && x.msg_length < max_message_length; ++f) append_msg(*f);
  if (line > 0) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, line);
    auto size = static_cast<std::uint32_t>(1 + (end - digits));
    if (x.msg_length <= max_message_length - size) {
      append_msg(':');
      for (const char* d = digits; d < end; ++d) append_msg(*d);
    }
  }
  // Asks for room for the blank and at least one character of the reason, so that the message
  // never ends in a lone blank for want of space.
  if (reason && x.msg_length + 1 <= max_message_length - 1) {
    append_msg(' ');
    for (const char* r = reason; *r && x.msg_length < max_message_length; ++r) append_msg(*r);
  }
}

void set_exception_msg(exception_id e, std::string_view message) {
  exception_occurrence& x = the_occurrence;
  reset_occurrence(e);
  x.msg_length =
      static_cast<std::uint32_t>(std::min<std::size_t>(message.size(), max_message_length));
  std::copy_n(message.data(), x.msg_length, x.msg);
}

// Copies only the used part of the message and of the call chain. exception_raised is not copied,
// so the target keeps its own value.
void copy_occurrence(exception_occurrence& target, const exception_occurrence& source) {
  // Lets the current occurrence be raised again from itself.
  if (&target == &source) return;
  target.id = source.id;
  target.msg_length = source.msg_length;
  target.num_tracebacks = source.num_tracebacks;
  target.pid = source.pid;
  target.cleanup_flag = source.cleanup_flag;
  std::memmove(target.msg, source.msg, source.msg_length);
  std::memmove(target.tracebacks, source.tracebacks,
               static_cast<std::size_t>(source.num_tracebacks) * sizeof(void*));
}

// A chain already present is kept, so a re-raised occurrence still shows where it was first
// raised.
RAISE_PATH void capture_call_chain(exception_occurrence& x) {
  if (gl_exception_tracebacks == 0 || x.num_tracebacks != 0) return;
  x.num_tracebacks = call_chain(x.tracebacks, __start_coinfold_raise, __stop_coinfold_raise, 1);
}

// The occurrence must be complete before this is called. The chain is taken before the throw,
// while the frames of the raise are still on the stack.
[[noreturn]] RAISE_PATH void propagate() {
  capture_call_chain(the_occurrence);
  detail::awaiting_exception_object = true;
  throw failure(the_occurrence.id, failure::raised{});
}

[[noreturn]] RAISE_PATH void raise_location(exception_id e, const char* file, int line,
                                            const char* reason) {
  set_exception_c_msg(e, file, line, reason);
  propagate();
}

}  // namespace

exception_trace_kind exception_trace = exception_trace_kind::no_trace;
int gl_exception_tracebacks = 0;
void (*global_action)(const exception_occurrence&) = nullptr;
bool raise_hook_initialized = false;

const exception_occurrence null_occurrence = make_null_occurrence();

exception_occurrence& current_occurrence() noexcept {
  return the_occurrence;
}

void set_current_occurrence(exception_id e, std::string_view message) noexcept {
  set_exception_msg(e, message);
}

// constinit makes the compiler reject a start value that would need code to run when a thread
// first uses the flag.
constinit thread_local bool detail::awaiting_exception_object = false;

namespace {
// Head of this thread's list of landings, linked through outer; null when no landing is active.
thread_local detail::landing* innermost = nullptr;
}

detail::landing*& detail::innermost_landing() noexcept {
  return innermost;
}

// The first landing from the inside that takes id wins, even if an outer one would take it too.
// Null means that no landing on this thread takes it.
detail::landing* detail::landing_for(exception_id id) noexcept {
  for (landing* l = innermost; l; l = l->outer)
    if (takes(*l, id)) return l;
  return nullptr;
}

held_lock* detail::innermost_held_lock() noexcept {
  return innermost_held;
}

// Passes on the held value of the landing that will take the failure, or null when there is none.
void detail::release_locks_passed_by(exception_id id) noexcept {
  const landing* l = landing_for(id);
  held_lock::release_to(l ? l->held : nullptr);
}

// l must belong to a frame that is still active. The jump runs no destructors in the frames it
// skips, so the locks have to be released before it.
void detail::jump_to(landing& l) noexcept {
  held_lock::release_to(l.held);
  // Drops the landings further in from the list, as their frames cease to exist with the jump.
  innermost = &l;
#ifdef COINFOLD_ASAN
  // The frames jumped over leave their shadow behind otherwise.
  __asan_handle_no_return();
#endif
  // The builtin accepts no second argument other than 1.
  __builtin_longjmp(l.jump, 1);
}

// Optional extra report, called by end_in_place between the trace and the abort.
void (*detail::report_in_place)() noexcept = nullptr;

// A false result means that the body ended without a failure for this landing. The trace is told
// before the result is returned, so its output comes ahead of anything the caller's handler does.
bool detail::run_handled(exception_id e, void (*body)(void*), void* context) {
  landing l;
  l.id = e;
  auto call = [&] { body(context); };
  if (!run_landed(l, call)) return false;
  notify_handled_exception();
  return true;
}

void detail::run_opaque(void (*body)(void*), void* context) {
  auto call = [&] { body(context); };
  call_opaque(call);
}

namespace {
// Declared early because end_in_place needs it before its definition further down.
void trace_exception(const exception_occurrence& x, bool is_unhandled);
std::atomic<bool> ending_in_place{false};
}  // namespace

bool detail::process_ends_in_place() noexcept {
  // Relaxed order is enough for the flag alone, but seeing it set says nothing about other data
  // written by the ending thread.
  return ending_in_place.load(std::memory_order_relaxed);
}

// No handler runs: the code the fault stopped may hold the allocator's lock
// or have left the heap half changed, and a handler, or a clean-up on the
// way to it, that touched the heap would wait for ever or go wrong. Nor do
// the raise hooks or the global action, which are the program's code too;
// the trace is written.
RAISE_PATH COINFOLD_IN_PLACE void detail::end_in_place(exception_id e,
                                                       const char* message) noexcept {
  // The flag and the bypass come first, so that everything written below already avoids stdio.
  ending_in_place.store(true, std::memory_order_relaxed);
  platform::bypass_error_stream();
  set_exception_c_msg(e, message, 0, nullptr);
  capture_call_chain(the_occurrence);
  // Passing true lets both the every_raise and the unhandled_raise setting print; with no_trace
  // nothing is written here. The text goes out piece by piece through an empty span, without
  // building a string.
  trace_exception(the_occurrence, true);
  if (report_in_place) report_in_place();
  std::abort();
}

// A null identity makes this return with nothing raised, so callers cannot rely on control ending
// here. raise_exception_always makes no such check.
RAISE_PATH void raise_exception(exception_id e, std::string_view message) {
  if (e) raise_exception_always(e, message);
}

RAISE_PATH void raise_exception_always(exception_id e, std::string_view message) {
  set_exception_msg(e, message);
  propagate();
}

RAISE_PATH void raise_exception_no_defer(exception_id e, std::string_view message) {
  raise_exception_always(e, message);
}

RAISE_PATH void raise_with_location_and_msg(exception_id e, const char* file, int line,
                                            const char* reason) {
  raise_location(e, file, line, reason);
}

RAISE_PATH void raise_constraint_error(const char* file, int line) {
  raise_location(&constraint_error, file, line, nullptr);
}
RAISE_PATH void raise_program_error(const char* file, int line) {
  raise_location(&program_error, file, line, nullptr);
}
RAISE_PATH void raise_storage_error(const char* file, int line) {
  raise_location(&storage_error, file, line, nullptr);
}
RAISE_PATH void raise_constraint_error_msg(const char* file, int line, const char* reason) {
  raise_location(&constraint_error, file, line, reason);
}
RAISE_PATH void raise_program_error_msg(const char* file, int line, const char* reason) {
  raise_location(&program_error, file, line, reason);
}
RAISE_PATH void raise_storage_error_msg(const char* file, int line, const char* reason) {
  raise_location(&storage_error, file, line, reason);
}

// Resets what reset_occurrence does except msg_length, so the message already stored in the
// occurrence is raised with the new identity.
RAISE_PATH void raise_with_msg(exception_id e) {
  exception_occurrence& x = the_occurrence;
  x.exception_raised = false;
  x.id = e;
  x.num_tracebacks = 0;
  x.pid = 0;
  x.cleanup_flag = false;
  propagate();
}

RAISE_PATH void raise_from_signal_handler(exception_id e, const char* message) {
  raise_location(e, message, 0, nullptr);
}

RAISE_PATH void raise_nodefer_with_msg(exception_id) {
  propagate();
}

// The code is pasted as a token and never read as a number, which keeps leading zeros in the names
// and lets 08 and 09 through, although they are not valid octal literals.
#define RCHECK(code, kind, reason)                            \
  RAISE_PATH void rcheck_##code(const char* file, int line) { \
    raise_location(&kind, file, line, reason);                \
  }

// The code fixes the identity as well as the text: 00 to 13 raise constraint_error, 14 to 27
// program_error and 28 to 32 storage_error.
RCHECK(00, constraint_error, "access check failed")
RCHECK(01, constraint_error, "access parameter is null")
RCHECK(02, constraint_error, "discriminant check failed")
RCHECK(03, constraint_error, "divide by zero")
RCHECK(04, constraint_error, "explicit raise")
RCHECK(05, constraint_error, "index check failed")
RCHECK(06, constraint_error, "invalid data")
RCHECK(07, constraint_error, "length check failed")
RCHECK(08, constraint_error, "null Exception_Id")
RCHECK(09, constraint_error, "null-exclusion check failed")
RCHECK(10, constraint_error, "overflow check failed")
RCHECK(11, constraint_error, "partition check failed")
RCHECK(12, constraint_error, "range check failed")
RCHECK(13, constraint_error, "tag check failed")
RCHECK(14, program_error, "access before initialization")
RCHECK(15, program_error, "accessibility check failed")
RCHECK(16, program_error, "all guards closed")
RCHECK(17, program_error, "duplicated entry address")
RCHECK(18, program_error, "explicit raise")
RCHECK(19, program_error, "finalize/adjust raised exception")
RCHECK(20, program_error, "implicit return with No_Return")
RCHECK(21, program_error, "misaligned address value")
RCHECK(22, program_error, "missing return")
RCHECK(23, program_error, "overlaid controlled object")
RCHECK(24, program_error, "potentially blocking operation")
RCHECK(25, program_error, "stubbed subprogram called")
RCHECK(26, program_error, "unchecked union restriction")
RCHECK(27, program_error, "illegal use of remote access type")
RCHECK(28, storage_error, "empty storage pool")
RCHECK(29, storage_error, "explicit raise")
RCHECK(30, storage_error, "infinite recursion")
RCHECK(31, storage_error, "object too large")
RCHECK(32, storage_error, "restriction violation")

#undef RCHECK

RAISE_PATH void reraise() {
  // Throws the current occurrence as it stands, so a raise since the failure was handled changes
  // what goes out.
  propagate();
}

// Returns without raising when x has no identity, as null_occurrence may be passed here. Otherwise
// x replaces the thread's current occurrence, including its call chain.
RAISE_PATH void reraise_occurrence(const exception_occurrence& x) {
  if (!x.id) return;
  copy_occurrence(the_occurrence, x);
  propagate();
}

RAISE_PATH void reraise_occurrence_always(const exception_occurrence& x) {
  copy_occurrence(the_occurrence, x);
  propagate();
}

RAISE_PATH void reraise_occurrence_no_defer(const exception_occurrence& x) {
  reraise_occurrence_always(x);
}

// Leaves exception_raised of the target untouched, whereas transfer_occurrence clears it.
void save_occurrence(exception_occurrence& target, const exception_occurrence& source) {
  copy_occurrence(target, source);
}

// The caller owns the copy, which later raises on this thread do not change.
std::unique_ptr<exception_occurrence> save_occurrence(const exception_occurrence& source) {
  auto target = allocating("out of memory for an occurrence",
                           [] { return std::make_unique<exception_occurrence>(); });
  copy_occurrence(*target, source);
  return target;
}

void transfer_occurrence(exception_occurrence& target, const exception_occurrence& source) {
  target.exception_raised = false;
  copy_occurrence(target, source);
}

exception_id exception_identity(const exception_occurrence& x) noexcept {
  return x.id;
}

std::string_view exception_name(exception_id id) {
  // The literals are part of the message, which reads a-except:697 explicit raise; they do not
  // follow the position of this code.
  if (!id) rcheck_04("a-except", 697);
  // A view into the identity's own name, without the closing NUL; nothing is copied.
  return {id->full_name, id->name_length - 1};
}

std::string_view exception_name(const exception_occurrence& x) {
  return exception_name(x.id);
}

std::string_view exception_name_simple(const exception_occurrence& x) {
  std::string_view name = exception_name(x);
  std::size_t dot = name.rfind('.');
  // For A.B.C this gives C; a name without a dot is returned whole.
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::string_view exception_message(const exception_occurrence& x) {
  if (!x.id) rcheck_04("a-except", 684);
  // The view points into x. Taken from the current occurrence, it shows other text after the next
  // raise on this thread.
  return {x.msg, x.msg_length};
}

std::string exception_information(const exception_occurrence& x) {
  if (!x.id) rcheck_04("a-except", 671);
  return allocating("out of memory for an information text",
                    [&] { return tailored_exception_information(x); });
}

std::uint32_t exception_msg_len(const exception_occurrence& x) noexcept {
  return x.msg_length;
}

// Null becomes the empty string, which string_to_eid turns back into null.
std::string eid_to_string(exception_id id) {
  if (!id) return {};
  return allocating("out of memory for a name", [&] { return std::string(exception_name(id)); });
}

std::string eo_to_string(const exception_occurrence& x) {
  return x.id ? exception_information(x) : std::string();
}

namespace {

// The identity of name, created when it is not registered yet.
exception_id identity_named(std::string_view name) {
  return allocating("out of memory for an identity",
                    [&] { return internal_exception(name, true); });
}

}  // namespace

exception_id string_to_eid(std::string_view s) {
  return s.empty() ? nullptr : identity_named(s);
}

namespace {

// Raising overwrites the thread's current occurrence; the one being parsed is a separate local.
[[noreturn]] void bad_stream_input() {
  raise_exception_always(&program_error, "bad exception occurrence in stream input");
}

// The next line of s from pos, without its LF; pos moves past the LF.
bool next_line(std::string_view s, std::size_t& pos, std::string_view& line) {
  if (pos >= s.size()) return false;
  std::size_t lf = s.find('\n', pos);
  if (lf == std::string_view::npos) bad_stream_input();
  line = s.substr(pos, lf - pos);
  pos = lf + 1;
  return true;
}

// Changes line only on a match, so that a caller can go on to test the same line for another
// prefix.
bool take_prefix(std::string_view& line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return false;
  line.remove_prefix(prefix.size());
  return true;
}

template <class T>
T parse_number(std::string_view text, int base) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first character it cannot use, so the end is compared too: 12x is
  // refused rather than read as 12. Values too large for T are caught through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) bad_stream_input();
  return value;
}

void parse_tracebacks(std::string_view line, exception_occurrence& x) {
  while (true) {
    std::size_t blank = line.find(' ');
    std::string_view entry = line.substr(0, blank);
    // The capacity is tested before the store below. Two blanks in a row or a trailing one give an
    // empty entry, which fails the prefix test.
    if (!take_prefix(entry, "0x") || x.num_tracebacks == max_tracebacks) bad_stream_input();
    // from_chars would also accept upper-case digits in base 16; only the lower-case form that
    // append_info_address writes is let through.
    for (char c : entry)
      if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) bad_stream_input();
    x.tracebacks[x.num_tracebacks++] =
        reinterpret_cast<void*>(parse_number<std::uintptr_t>(entry, 16));
    if (blank == std::string_view::npos) return;
    line.remove_prefix(blank + 1);
  }
}

}  // namespace

// Reads the sections in the order in which append_info_e_info writes them. Only the name line is
// required; each later section is skipped when its label is absent, and the same line is then
// tried against the next one.
exception_occurrence string_to_eo(std::string_view s) {
  if (s.empty()) return null_occurrence;
  exception_occurrence x;
  std::size_t pos = 0;
  std::string_view line;
  if (!next_line(s, pos, line) || !take_prefix(line, "Exception name: ") || line.empty())
    bad_stream_input();
  // Registers an unknown name at once, and it stays registered even if a later line turns out to
  // be bad.
  x.id = identity_named(line);
  bool more = next_line(s, pos, line);
  if (more && take_prefix(line, "Message: ")) {
    x.msg_length =
        static_cast<std::uint32_t>(std::min<std::size_t>(line.size(), max_message_length));
    std::copy_n(line.data(), x.msg_length, x.msg);
    more = next_line(s, pos, line);
  }
  if (more && take_prefix(line, "PID: ")) {
    x.pid = parse_number<std::uint32_t>(line, 10);
    more = next_line(s, pos, line);
  }
  if (more && line == "Call stack traceback locations:") {
    if (!next_line(s, pos, line)) bad_stream_input();
    parse_tracebacks(line, x);
    more = next_line(s, pos, line);
  }
  // A line still waiting here matched no section in its place, be it unknown, repeated or out of
  // order.
  if (more) bad_stream_input();
  return x;
}

namespace {

// x.id must not be null. Identities marked not_handled_by_others are left out under every setting.
void trace_exception(const exception_occurrence& x, bool is_unhandled) {
  if (!x.id->not_handled_by_others &&
      (exception_trace == exception_trace_kind::every_raise ||
       (exception_trace == exception_trace_kind::unhandled_raise && is_unhandled))) {
    to_stderr("\n");
    if (is_unhandled) to_stderr("Unhandled ");
    to_stderr("Exception raised");
    to_stderr("\n");
    // The empty span sends the text straight to standard error, where the position is of no use.
    append_info_e_info(x, {}, 0);
  }
}

}  // namespace

void notify_exception(const exception_occurrence& x, bool is_unhandled) {
  trace_exception(x, is_unhandled);
  // raise_hook_initialized switches only the identity's hook on or off; the global action depends
  // on its pointer alone.
  if (raise_hook_initialized && x.id->raise_hook) x.id->raise_hook(x);
  if (global_action) global_action(x);
}

void notify_unhandled_exception() {
  notify_exception(current_occurrence(), true);
}

// Passing false means that a handled failure is traced under every_raise but not under
// unhandled_raise. The hook and the global action run in either case.
void notify_handled_exception() {
  notify_exception(the_occurrence, false);
}

}  // namespace coinfold::runtime
