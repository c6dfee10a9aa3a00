// Processor faults under the real start-up; the first argument names the
// scenario. Every fault is real: the compiler cannot see that the pointer is
// null, the divisor zero or the recursion endless.
#include <fenv.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cfloat>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/last_chance.h>
#include <coinfold/runtime/startup.h>

namespace rt = coinfold::runtime;

namespace {

constexpr std::size_t page_size = 4096;

int* volatile null_pointer = nullptr;
volatile int int_zero = 0;
volatile int sink;
volatile double float_zero = 0.0;
volatile double float_one = 1.0;
volatile double float_three = 3.0;
volatile double float_max = DBL_MAX;
volatile double float_min = DBL_MIN;
volatile double float_denormal = 0x1p-1030;
volatile double float_sink;
volatile int recursion_end = -1;

std::string argument(int n) {
  std::string a(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(a.data(), n);
  return a;
}

void say(const char* text) {
  std::fputs(text, stdout);
}

// Two pages: the lower one cannot be accessed; the upper one can be read
// when upper_readable is set.
char* guarded_pages(bool upper_readable) {
  void* p = mmap(nullptr, 2 * page_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  char* pages = static_cast<char*>(p);
  if (upper_readable && mprotect(pages + page_size, page_size, PROT_READ) != 0) std::abort();
  return pages;
}

[[gnu::noinline]] void read_byte(const char* p) {
  sink = *static_cast<const volatile char*>(p);
}

[[gnu::noinline]] void read_int(const char* p) {
  sink = *reinterpret_cast<const volatile int*>(p);
}

// An odd address whose page faults while the page above can be read.
const char* odd_address() {
  return guarded_pages(true) + page_size - 3;
}

void read_null() {
  sink = *null_pointer;
}
void write_null() {
  *static_cast<volatile int*>(null_pointer) = 1;
}
void odd_below_readable() {
  read_byte(odd_address());
}
void aligned_below_readable() {
  read_int(guarded_pages(true) + page_size - 4);
}
void aligned_below_unreadable() {
  read_int(guarded_pages(false) + page_size - 4);
}

[[gnu::noinline]] int recurse(int depth) {
  volatile long frame[32];
  frame[0] = depth;
  if (depth == recursion_end) return 0;
  return recurse(depth + 1) + static_cast<int>(frame[0]);
}

void overflow_stack() {
  sink = recurse(0);
}

// An aligned read far below the stack, where nothing is mapped.
void read_far_below_stack() {
  volatile int here = 0;
  const auto far = reinterpret_cast<std::uintptr_t>(&here) - 256 * 1024 * 1024;
  read_int(reinterpret_cast<const char*>(far));
}

// Recursions with frames of any size run into the stack's end; the first
// kind is one call per frame, the second the compiler may inline into
// itself, making frames several times as large.
template <std::size_t size>
[[gnu::noinline]] int recurse_framed(int depth) {
  volatile char pad[size];
  pad[0] = static_cast<char>(depth);
  if (depth == recursion_end) return 0;
  return recurse_framed<size>(depth + 1) + pad[0];
}

template <std::size_t size>
int recurse_inlined(int depth) {
  volatile char pad[size];
  pad[0] = static_cast<char>(depth);
  if (depth == recursion_end) return 0;
  return recurse_inlined<size>(depth + 1) + pad[0];
}

template <std::size_t size>
void overflow_framed() {
  sink = recurse_framed<size>(0);
}

template <std::size_t size>
void overflow_inlined() {
  sink = recurse_inlined<size>(0);
}
// The divide instruction itself: a division written in C++ may be turned
// into other instructions, or dropped as undefined when the divisor is zero.
void divide_int() {
  int quotient = 1;
  const int divisor = int_zero;
#if defined(__x86_64__)
  int remainder;
  asm volatile("cltd\n\tidivl %2" : "+a"(quotient), "=&d"(remainder) : "r"(divisor) : "cc");
  sink = quotient + remainder;
#elif defined(__aarch64__)
  // sdiv does not trap: a zero divisor gives the quotient 0.
  asm volatile("sdiv %w0, %w0, %w1" : "+r"(quotient) : "r"(divisor));
  sink = quotient;
#endif
}

void divide_float() {
  feenableexcept(FE_DIVBYZERO);
  float_sink = float_one / float_zero;
}

void overflow_float() {
  feenableexcept(FE_OVERFLOW);
  float_sink = float_max * float_max;
}

void underflow_float() {
  feenableexcept(FE_UNDERFLOW);
  float_sink = float_min * float_min;
}

void invalid_float() {
  feenableexcept(FE_INVALID);
  float_sink = float_zero / float_zero;
}

void inexact_float() {
  feenableexcept(FE_INEXACT);
  float_sink = float_one / float_three;
}

#if defined(__x86_64__)
void denormal_operand() {
  constexpr unsigned denormal_mask = 0x100;
  _mm_setcsr(_mm_getcsr() & ~denormal_mask);
  float_sink = float_denormal + float_one;
}

// A ninth push overflows the x87 register stack; with invalid operation
// unmasked the fault is taken at the next waiting instruction.
void overflow_x87_stack() {
  unsigned short control;
  asm volatile("fnstcw %0" : "=m"(control));
  control &= static_cast<unsigned short>(~1u);
  asm volatile("fldcw %0" : : "m"(control));
  asm volatile("fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfwait" ::
                   : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "memory");
}

// The flags are changed below the red zone, and the stack pointer is back in
// place before the instruction that traps.
#define SET_FLAGS(mask) \
  "sub $128, %%rsp\n\tpushfq\n\torq $" #mask ", (%%rsp)\n\tpopfq\n\tadd $128, %%rsp\n\t"
#define CLEAR_FLAGS(mask) \
  "sub $128, %%rsp\n\tpushfq\n\tandq $~" #mask ", (%%rsp)\n\tpopfq\n\tadd $128, %%rsp\n\t"

alignas(8) char aligned_bytes[16];

void misaligned_with_alignment_check() {
  int value;
  asm volatile(SET_FLAGS(0x40000) "movl (%1), %0\n\t" CLEAR_FLAGS(0x40000)
               : "=r"(value)
               : "r"(aligned_bytes + 1)
               : "cc", "memory");
  sink = value;
}

void single_step() {
  asm volatile(SET_FLAGS(0x100) "nop\n\t" CLEAR_FLAGS(0x100)::: "cc", "memory");
}
void breakpoint() {
  asm volatile("int3" ::: "memory");
}
void illegal_instruction() {
  asm volatile("ud2" ::: "memory");
}
#elif defined(__aarch64__)
// An exclusive load needs an aligned address even where plain loads do not.
alignas(8) char aligned_bytes[16];

void misaligned_exclusive() {
  unsigned value;
  asm volatile("ldxr %w0, [%1]\n\tclrex" : "=r"(value) : "r"(aligned_bytes + 1) : "memory");
  sink = static_cast<int>(value);
}

void breakpoint() {
  asm volatile("brk #0" ::: "memory");
}
void illegal_instruction() {
  asm volatile("udf #0" ::: "memory");
}
#endif
void sent_signal() {
  std::raise(SIGSEGV);
}

struct says_on_exit {
  const char* text;
  ~says_on_exit() { say(text); }
};

// The load traps inside the frame that owns the object.
[[gnu::noinline]] void fault_in_scope(const char* p) {
  says_on_exit inner{"faulting frame cleaned up\n"};
  sink = *static_cast<const volatile char*>(p);
}

void cleanup() {
  says_on_exit outer{"calling frame cleaned up\n"};
  fault_in_scope(odd_address());
}

void report(const rt::exception_occurrence& x) {
  std::printf("caught %.*s : %.*s\n", static_cast<int>(rt::exception_name(x).size()),
              rt::exception_name(x).data(), static_cast<int>(rt::exception_message(x).size()),
              rt::exception_message(x).data());
}

void handled() {
  rt::on_others(odd_below_readable, report);
  rt::on_others(odd_below_readable, report);
  rt::on_failure(&rt::storage_error, overflow_stack, report);
  rt::on_failure(&rt::storage_error, overflow_stack, report);
  rt::on_others(divide_float, report);
  rt::on_others(divide_float, report);
  say("went on\n");
}

struct overflowing_entry final : rt::finalizable {
  void finalize() override { overflow_stack(); }
};
overflowing_entry overflowing;

void fault_at_shutdown() {
  rt::global_final_list = rt::attach_to_final_list(rt::global_final_list, &overflowing, 1);
}

void after_return() {}

// With tracebacks on, the chain of a fault starts at the faulting load.
[[gnu::noinline]] void fault_here() {
  sink = *static_cast<const volatile char*>(odd_address());
}

void traceback() {
  rt::gl_exception_tracebacks = 1;
  std::printf("%p\n", reinterpret_cast<void*>(&fault_here));
  fault_here();
}

// Touching only its own frame, this recursion is taken by the compiler for
// code that cannot throw, so the calls to it have no clean-up entries.
volatile bool never = false;

int depth_only(int n) {
  if (never) return n;
  volatile char frame[256];
  frame[0] = static_cast<char>(n);
  return depth_only(n + 1) + frame[0];
}

void overflow_in_nothrow_code() {
  says_on_exit guard{"guard cleaned up\n"};
  sink = static_cast<char>(depth_only(0));
}

// The handler is reached also where the unwinder cannot carry the failure
// through a frame: one that owns an object and faults outside any call (so
// under clang), and a call the compiler took for one that cannot throw.
void handled_across_frames() {
  rt::on_others(cleanup, report);
  rt::on_failure(&rt::storage_error, overflow_in_nothrow_code, report);
  rt::on_failure(&rt::storage_error, overflow_in_nothrow_code, report);
  say("went on\n");
}

// A plain catch of a fault: in the try block's own frame, in a callee that
// makes no calls, and in a callee that makes one (through a pointer, so
// no compiler can tell it cannot throw) before it faults.
void no_op() {}
void (*volatile call_first)() = no_op;

[[gnu::noinline]] void fault_in_leaf(const char* p) {
  sink = *static_cast<const volatile char*>(p);
}

[[gnu::noinline]] void fault_after_a_call(const char* p) {
  call_first();
  sink = *static_cast<const volatile char*>(p);
}

template <void (*fault)(const char*)>
void plain_catch() {
  rt::on_others(
      [] {
        const char* p = odd_address();
        try {
          fault(p);
        } catch (const rt::failure& f) {
          std::printf("plain catch: %s\n", f.what());
        }
      },
      report);
}

void fault_in_own_frame(const char* p) {
  sink = *static_cast<const volatile char*>(p);
}

void plain_catches() {
  plain_catch<fault_in_own_frame>();
  plain_catch<fault_in_leaf>();
  plain_catch<fault_after_a_call>();
  say("went on\n");
}

struct scenario_entry {
  std::string_view name;
  void (*run)();
};

constexpr scenario_entry scenarios[] = {
    {"read_null", read_null},
    {"write_null", write_null},
    {"odd_below_readable", odd_below_readable},
    {"aligned_below_readable", aligned_below_readable},
    {"aligned_below_unreadable", aligned_below_unreadable},
    {"overflow_stack", overflow_stack},
    {"read_far_below_stack", read_far_below_stack},
    {"overflow_framed_64", overflow_framed<64>},
    {"overflow_framed_512", overflow_framed<512>},
    {"overflow_framed_3000", overflow_framed<3000>},
    {"overflow_framed_4096", overflow_framed<4096>},
    {"overflow_framed_16384", overflow_framed<16384>},
    {"overflow_framed_65536", overflow_framed<65536>},
    {"overflow_inlined_64", overflow_inlined<64>},
    {"overflow_inlined_512", overflow_inlined<512>},
    {"overflow_inlined_3000", overflow_inlined<3000>},
    {"overflow_inlined_4096", overflow_inlined<4096>},
    {"overflow_inlined_16384", overflow_inlined<16384>},
    {"overflow_inlined_65536", overflow_inlined<65536>},
    {"divide_int", divide_int},
    {"divide_float", divide_float},
    {"overflow_float", overflow_float},
    {"underflow_float", underflow_float},
    {"invalid_float", invalid_float},
    {"inexact_float", inexact_float},
#if defined(__x86_64__)
    {"denormal_operand", denormal_operand},
    {"overflow_x87_stack", overflow_x87_stack},
    {"misaligned_with_alignment_check", misaligned_with_alignment_check},
    {"single_step", single_step},
#elif defined(__aarch64__)
    {"misaligned_exclusive", misaligned_exclusive},
#endif
    {"breakpoint", breakpoint},
    {"illegal_instruction", illegal_instruction},
    {"sent_signal", sent_signal},
    {"cleanup", cleanup},
    {"handled", handled},
    {"fault_at_shutdown", fault_at_shutdown},
    {"after_return", after_return},
    {"after_return_sent", after_return},
    {"after_return_own_action", after_return},
    {"traceback", traceback},
    {"overflow_in_nothrow_code", overflow_in_nothrow_code},
    {"handled_across_frames", handled_across_frames},
    {"plain_catches", plain_catches},
};

void scenario() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string name = rt::arg_count() > 1 ? argument(1) : std::string();
  for (const scenario_entry& s : scenarios)
    if (s.name == name) return s.run();
  std::fputs("unknown scenario\n", stderr);
  rt::set_exit_status(2);
}

// The program's own action for SIGSEGV, set before start.
void own_action(int) {
  static const char text[] = "own action\n";
  if (write(1, text, sizeof text - 1) < 0) _exit(4);
  _exit(3);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  const std::string_view name = argc > 1 ? argv[1] : "";
  if (name == "after_return_own_action") {
    struct sigaction action = {};
    action.sa_handler = own_action;
    sigaction(SIGSEGV, &action, nullptr);
  }
  const int status = rt::start(argc, argv, envp, scenario);
  // The run time is gone: this fault, or this signal, is the platform's own
  // business, or the program's.
  if (name == "after_return_sent") raise(SIGSEGV);
  if (name.starts_with("after_return")) odd_below_readable();
  return status;
}
