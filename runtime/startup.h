// Start-up, unit initialisation, shutdown, and the process interface.
#pragma once

#include <cstdint>

namespace coinfold::runtime {

// Runs a main procedure under the run time: stores the arguments, resets the
// floating-point unit, installs the fault handlers, initialises the units,
// calls main_procedure, shuts down and returns the exit status. A failure
// that nothing handles is reported on standard error and ends the process
// with status 1; start does not return then.
int start(int argc, char** argv, char** envp, void (*main_procedure)());

void moxinit();
void moxfinal();

// Units above the run time hook their initialisation into moxinit's fixed
// order. Registering twice replaces the earlier procedure.
enum class unit_slot { file_control_block, file_io, text_io, count };
void register_elaboration(unit_slot slot, void (*elaborate)()) noexcept;

// Shutdown list: registration prepends, shutdown finalises newest first.
class finalizable {
 public:
  virtual void finalize() = 0;
  finalizable* next = nullptr;
  finalizable* prev = nullptr;

 protected:
  ~finalizable() = default;
};
extern finalizable* global_final_list;
finalizable* attach_to_final_list(finalizable* head, finalizable* entry, int link_kind);
void finalize_global_list();

// Command line, environment and exit status. An index outside
// 0 .. count - 1 raises constraint_error (index check).
int arg_count() noexcept;
int len_arg(int n);
void fill_arg(char* buffer, int n);
int env_count() noexcept;
int len_env(int n);
void fill_env(char* buffer, int n);
void set_exit_status(int status) noexcept;
int exit_status() noexcept;

// Ends the process through the C library's exit: exit handlers run and the
// stdio streams are flushed.
[[noreturn]] void os_exit(int status);

}  // namespace coinfold::runtime
