// Start-up, unit initialisation, and the command line and environment.
//
// The shutdown list, the exit status and the process exit are in
// shutdown.h, which this header includes.
#pragma once

#include <memory>
#include <type_traits>

#include <coinfold/runtime/shutdown.h>

namespace coinfold::runtime {

// Runs a main procedure under the run time: stores the arguments, resets the
// floating-point unit, installs the fault handlers, initialises the units,
// calls main_procedure, shuts down and returns the exit status. A failure
// that nothing handles is reported on standard error and ends the process
// with status 1; start does not return then.
int start(int argc, char** argv, char** envp, void (*main_procedure)());

// The same, calling main_procedure(context).
int start(int argc, char** argv, char** envp, void (*main_procedure)(void*), void* context);

// The same, calling main_procedure(), any callable (a lambda with
// captures, say); it is called in place, not copied. The call goes through
// the function pointer form, which the optimiser cannot see through, so
// that a fault in the main procedure still reaches the handlers around it.
template <class Main>
requires(!std::is_convertible_v<Main, void (*)()> &&
         std::is_invocable_v<Main&>) int start(int argc, char** argv, char** envp,
                                               Main&& main_procedure) {
  using main_type = std::remove_reference_t<Main>;
  return start(
      argc, argv, envp, [](void* p) { (*static_cast<main_type*>(p))(); },
      const_cast<void*>(static_cast<const volatile void*>(std::addressof(main_procedure))));
}

// Initialises the units once; start calls it. The shutdown step, moxfinal,
// is in shutdown.h.
void moxinit();

// The libraries above the run time hook the initialisation of their units
// into moxinit, which runs it after the run time's own units, one library
// after another in the order of their layers (the order of library_units).
// Each library registers once and runs its units in its own order.
// Registering twice replaces the earlier procedure.
enum class library_units { text_io, count };
void register_unit_initialization(library_units library, void (*initialize_units)()) noexcept;

// Command line and environment. An index outside
// 0 .. count - 1 raises constraint_error (index check).
int arg_count() noexcept;
int len_arg(int n);
void fill_arg(char* buffer, int n);
int env_count() noexcept;
int len_env(int n);
void fill_env(char* buffer, int n);

}  // namespace coinfold::runtime
