// Processor faults arrive as signals. The handler runs on an alternate stack,
// so that a stack overflow can be caught, and it leaves by raising a failure
// through the frames between the fault and the handler that catches it.
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <cxxabi.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include <coinfold/runtime/platform/faults.h>

namespace coinfold::runtime::platform {

namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr std::size_t signal_count = std::size(fault_signals);

// The handler, the raise and the unwinder's walk over the faulting stack all
// run here; the kernel's signal frame takes a few KiB of it.
constexpr std::size_t alt_stack_size = 64 * 1024;
alignas(64) char alt_stack[alt_stack_size];

fault_handler the_handler = nullptr;

// The calling thread's stack, with the gap the system keeps free below it,
// which the stack pointer reaches when a frame runs past the stack's end.
// Each thread knows its own: the thread that installed the handlers, and
// every thread prepared since. The handler reads them on the faulting
// thread; they live in the static thread storage, which is safe to read in
// a signal handler.
constexpr std::uintptr_t stack_gap = 1024 * 1024;
constinit thread_local std::uintptr_t stack_low = 0;
constinit thread_local std::uintptr_t stack_high = 0;
// On the main thread only the top is found at installation; the stack may
// grow down to the limit, which is read when a fault arrives, since it can
// change while the program runs.
constinit thread_local bool low_from_limit = false;

// A prepared thread's alternate stack, mapped with an inaccessible page
// below it; null on the installing thread, which has the static one.
constinit thread_local char* thread_alt_mapping = nullptr;
constexpr std::size_t guard_size = 4096;

void find_own_stack() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* base = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &base, &size) == 0) {
    stack_low = reinterpret_cast<std::uintptr_t>(base);
    stack_high = stack_low + size;
    stack_low = stack_low > stack_gap ? stack_low - stack_gap : 0;
  }
  pthread_attr_destroy(&attr);
}

// The system lays the name the program was started by at the very top of
// the main thread's stack, ended by one null pointer, so the page end after
// it is the stack's top: found without reading the process's memory map,
// which is what asking the thread library for the main thread's stack
// costs. Taken only when the calling frame lies within reach below that
// top; every other thread's stack is mapped far lower, at least 128 MiB
// below, so another installing thread finds its stack the general way.
bool find_main_stack() {
  constexpr std::uintptr_t main_reach = 64 * 1024 * 1024;
  const auto name = getauxval(AT_EXECFN);
  std::uintptr_t page = getauxval(AT_PAGESZ);
  if (name == 0 || page == 0 || (page & (page - 1)) != 0) return false;
  const std::uintptr_t name_end = name + std::strlen(reinterpret_cast<const char*>(name)) + 1;
  const std::uintptr_t top = (name_end + page - 1) & ~(page - 1);
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here >= top || top - here > main_reach) return false;
  stack_high = top;
  stack_low = 0;
  low_from_limit = true;
  return true;
}

// The lowest point the main thread's stack may reach with its gap: the
// limit is asked of the kernel itself, which is safe in a signal handler.
// Without a limit, anything below the top counts.
std::uintptr_t main_stack_low() {
  rlimit limit = {};
  if (syscall(SYS_prlimit64, 0, RLIMIT_STACK, nullptr, &limit) != 0 ||
      limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur + stack_gap >= stack_high)
    return 0;
  return stack_high - limit.rlim_cur - stack_gap;
}

std::uintptr_t stack_top_of(std::uintptr_t stack_pointer) {
  if (stack_pointer >= stack_high) return 0;
  const std::uintptr_t low = low_from_limit ? main_stack_low() : stack_low;
  return stack_pointer >= low ? stack_high : 0;
}

// The executable code of the system's libraries that may hold locks of
// their own or change the heap: the C library, the dynamic loader, the
// object that provides malloc (the C library, unless another allocator
// stands in), the C++ run time's allocation and exception support
// (operator new, the exception objects' allocation) and the unwinder.
// Found once at installation; the handler only compares addresses. One of
// them linked into the program itself cannot be told apart from the
// program's code and is left out.
struct code_range {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
};
constexpr std::size_t system_object_count = 6;
code_range system_code[system_object_count];

struct range_search {
  std::uintptr_t inside;     // an address of the object's code, or 0
  std::uintptr_t load_base;  // the object's load address, when inside is 0
  std::uintptr_t own;        // an address of this run time's code
  code_range found;
};

int find_code_range(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<range_search*>(data);
  code_range found;
  bool has_own = false;
  bool has_inside =
      search.inside == 0 && search.load_base != 0 && info->dlpi_addr == search.load_base;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
    const std::uintptr_t low = info->dlpi_addr + segment.p_vaddr;
    const std::uintptr_t high = low + segment.p_memsz;
    if (search.own >= low && search.own < high) has_own = true;
    if (search.inside >= low && search.inside < high) has_inside = true;
    if (has_inside && found.low == 0) found = {low, high};
  }
  if (!has_inside) return 0;
  // The program itself, the first object, has no name.
  const bool is_program = !info->dlpi_name || info->dlpi_name[0] == '\0';
  if (!has_own && !is_program) search.found = found;
  return 1;
}

code_range code_range_of(std::uintptr_t inside, std::uintptr_t load_base = 0) {
  if (inside == 0 && load_base == 0) return {};
  range_search search = {inside, load_base, reinterpret_cast<std::uintptr_t>(&find_code_range), {}};
  dl_iterate_phdr(find_code_range, &search);
  return search.found;
}

template <class F>
std::uintptr_t code_address(F* f) {
  return reinterpret_cast<std::uintptr_t>(f);
}

void find_system_code() {
  using allocation = void* (*)(std::size_t);
  system_code[0] = code_range_of(code_address(&gnu_get_libc_version));
  system_code[1] = code_range_of(code_address(&std::malloc));
  system_code[2] = code_range_of(0, getauxval(AT_BASE));
  system_code[3] = code_range_of(code_address(static_cast<allocation>(&::operator new)));
  system_code[4] = code_range_of(code_address(&abi::__cxa_allocate_exception));
  system_code[5] = code_range_of(code_address(&_Unwind_RaiseException));
}

bool is_system_code(std::uintptr_t address) {
  for (const code_range& r : system_code)
    if (address >= r.low && address < r.high) return true;
  return false;
}

bool installed = false;
struct sigaction previous_actions[signal_count];
stack_t previous_stack;

// Set when the handlers are retired: they stay registered, so that ending
// the process costs no system call, and the first fault that arrives puts
// back the actions found at installation and meets them.
std::atomic<bool> retired{false};

// A fault the processor raised comes again when the handler returns, at
// the same instruction, and then meets the action put back; a signal sent
// by a process, or a trap, which is reported after its instruction, is sent
// again, blocked until the handler returns.
void give_back(int signo, const siginfo_t& info) {
  for (std::size_t i = 0; i < signal_count; ++i)
    sigaction(fault_signals[i], &previous_actions[i], nullptr);
  installed = false;
  the_handler = nullptr;
  retired.store(false, std::memory_order_relaxed);
  if (info.si_code <= 0 || signo == SIGTRAP) raise(signo);
}

// Exception flags as the x87 status word and MXCSR both lay them out.
constexpr unsigned invalid_flag = 0x01;
constexpr unsigned denormal_flag = 0x02;
constexpr unsigned underflow_flag = 0x10;
constexpr unsigned stack_fault_flag = 0x40;  // x87 only

// The unmasked exceptions that stopped the floating-point instruction.
unsigned pending_float_exceptions(const ucontext_t& context) {
#if defined(__x86_64__)
  constexpr long x87_trap = 16;
  const auto* fp = context.uc_mcontext.fpregs;
  if (!fp) return 0;
  if (context.uc_mcontext.gregs[REG_TRAPNO] == x87_trap)
    return (fp->swd & ~fp->cwd & 0x3fu) | (fp->swd & stack_fault_flag);
  return fp->mxcsr & ~(fp->mxcsr >> 7) & 0x3fu;
#else
  (void)context;
  return 0;
#endif
}

// The kernel folds a denormal operand into underflow and a stack fault into
// invalid operation; the saved status tells them apart.
fault_kind arithmetic_kind(int code, const ucontext_t& context) {
  const unsigned pending = pending_float_exceptions(context);
  switch (code) {
    case FPE_INTDIV:
      return fault_kind::int_divide_by_zero;
    case FPE_INTOVF:
      return fault_kind::int_overflow;
    case FPE_FLTDIV:
      return fault_kind::flt_divide_by_zero;
    case FPE_FLTOVF:
      return fault_kind::flt_overflow;
    case FPE_FLTUND:
      if ((pending & (denormal_flag | underflow_flag)) == denormal_flag)
        return fault_kind::flt_denormal_operand;
      return fault_kind::flt_underflow;
    case FPE_FLTINV:
      if ((pending & (invalid_flag | stack_fault_flag)) == (invalid_flag | stack_fault_flag))
        return fault_kind::flt_stack_check;
      return fault_kind::flt_invalid_operation;
    case FPE_FLTSUB:
      return fault_kind::array_bounds_exceeded;
  }
  return fault_kind::other;
}

fault_kind kind_of(int signo, const siginfo_t& info, const ucontext_t& context) {
  // Sent by a process rather than raised by the processor.
  if (info.si_code <= 0) return fault_kind::other;
  switch (signo) {
    case SIGSEGV:
      return fault_kind::access_violation;
    case SIGBUS:
      if (info.si_code == BUS_ADRALN) return fault_kind::datatype_misalignment;
      return fault_kind::access_violation;
    case SIGFPE:
      return arithmetic_kind(info.si_code, context);
    case SIGILL:
      if (info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG)
        return fault_kind::priv_instruction;
      return fault_kind::other;
    case SIGTRAP:
      if (info.si_code == TRAP_TRACE) return fault_kind::single_step;
      return fault_kind::other;
  }
  return fault_kind::other;
}

void take_default_action(int signo) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signo, &action, nullptr);
  raise(signo);
}

void on_fault(int signo, siginfo_t* info, void* raw_context) {
  if (retired.load(std::memory_order_relaxed)) {
    give_back(signo, *info);
    return;
  }
#if defined(__x86_64__)
  // Alignment checking survives signal delivery, and neither this handler
  // nor the unwinder is written for it.
  asm volatile("pushfq\n\tandq $~0x40000, (%%rsp)\n\tpopfq" ::: "cc", "memory");
#endif
  const auto& context = *static_cast<const ucontext_t*>(raw_context);
#if defined(__x86_64__)
  const auto stack_pointer = static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
  const auto pc = static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  const auto stack_pointer = static_cast<std::uintptr_t>(context.uc_mcontext.sp);
  const auto pc = static_cast<std::uintptr_t>(context.uc_mcontext.pc);
#else
  const std::uintptr_t stack_pointer = 0;
  const std::uintptr_t pc = 0;
#endif
  const fault f = {kind_of(signo, *info, context), reinterpret_cast<std::uintptr_t>(info->si_addr),
                   stack_pointer, stack_top_of(stack_pointer), is_system_code(pc)};
  // Leaving by a raise skips the signal return, which would have put back
  // the mask of the interrupted code; without this the next fault of the
  // same kind would find its signal blocked and kill the process.
  pthread_sigmask(SIG_SETMASK, &context.uc_sigmask, nullptr);
  if (the_handler) the_handler(f);
  take_default_action(signo);
}

}  // namespace

void install_fault_handlers(fault_handler handler) {
  the_handler = handler;
  retired.store(false, std::memory_order_relaxed);
  if (installed) return;
  installed = true;
  if (!find_main_stack()) find_own_stack();
  find_system_code();

  stack_t stack = {};
  stack.ss_sp = alt_stack;
  stack.ss_size = alt_stack_size;
  sigaltstack(&stack, &previous_stack);

  struct sigaction action = {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // A fault inside the handler, before it raises, ends the process.
  sigemptyset(&action.sa_mask);
  for (int signo : fault_signals) sigaddset(&action.sa_mask, signo);
  for (std::size_t i = 0; i < signal_count; ++i)
    sigaction(fault_signals[i], &action, &previous_actions[i]);
}

bool prepare_thread() noexcept {
  if (thread_alt_mapping) return true;
  // The installing thread knows its stack already.
  if (stack_high == 0) find_own_stack();
  // A thread that has an alternate stack already, the installing one among
  // them, keeps it.
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return true;
  void* mapping = mmap(nullptr, guard_size + alt_stack_size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return false;
  auto* base = static_cast<char*>(mapping);
  mprotect(base, guard_size, PROT_NONE);
  stack_t stack = {};
  stack.ss_sp = base + guard_size;
  stack.ss_size = alt_stack_size;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(mapping, guard_size + alt_stack_size);
    return false;
  }
  thread_alt_mapping = base;
  return true;
}

void release_thread() noexcept {
  if (!thread_alt_mapping) return;
  stack_t stack = {};
  stack.ss_flags = SS_DISABLE;
  sigaltstack(&stack, nullptr);
  munmap(thread_alt_mapping, guard_size + alt_stack_size);
  thread_alt_mapping = nullptr;
  stack_low = 0;
  stack_high = 0;
}

void retire_fault_handlers() noexcept {
  if (installed) retired.store(true, std::memory_order_relaxed);
}

void remove_fault_handlers() noexcept {
  retired.store(false, std::memory_order_relaxed);
  if (!installed) return;
  installed = false;
  for (std::size_t i = 0; i < signal_count; ++i)
    sigaction(fault_signals[i], &previous_actions[i], nullptr);
  sigaltstack(&previous_stack, nullptr);
  the_handler = nullptr;
}

// The kernel reads the byte on our behalf and answers EFAULT where a load
// would fault. The write goes straight to the kernel: a sanitizer's
// interceptor of write would read the buffer itself first.
bool is_readable(std::uintptr_t address) noexcept {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  const long written = syscall(SYS_write, pipe_fds[1], reinterpret_cast<const void*>(address), 1);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  return written == 1;
}

}  // namespace coinfold::runtime::platform
