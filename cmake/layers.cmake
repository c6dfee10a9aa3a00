# The order inside the run time, and the headers kept plain, for the
# layering check (check_layers.cmake).
#
# The libraries and the edges between them are not listed here: each
# coinfold/<lib>/CMakeLists.txt names the libraries it may use (DEPS) and
# the internal headers it shares (SHARES) in its coinfold_add_library call,
# and coinfold_write_layers writes that table, with this file, to
# coinfold_layers.cmake in the build tree.

# The units inside coinfold/runtime/, lowest first: a unit is the header and
# the source of one name, wherever the header lies (internal/ or not), and
# includes only its own rank and those before it; names joined by commas
# share one rank. platform is every file of platform/.
set(coinfold_runtime_units
  # the host's services
  platform
  # the records of failures (no source of their own), the lock and the
  # chain of held locks, the version
  exception_data,system_lock,version
  # the registry; defines the predefined identities
  exception_table
  # the information text, the writers to standard error
  exception_information
  # call-chain capture
  traceback
  # the failure type; raising, handlers and their landings, trace settings
  exceptions,failure,landing,out_of_memory
  # faults mapped to failures
  fault_map
  # the floating-point control of the decimal scanners; the host's stream
  # services for the layers above
  float_control,file_services
  # the failures of the file layer
  io_exceptions
  # the shutdown list, exit status, process exit
  shutdown
  # the report of an unhandled failure
  last_chance
  # start, unit initialisation, command line
  startup
  # threads under the run time
  thread)

# Headers whose every coinfold header, followed through the includes, holds
# no thread_local, no asm statement and no handler landing: what a program
# that only counts money compiles.
set(coinfold_plain_headers
  money/dollars.h)
