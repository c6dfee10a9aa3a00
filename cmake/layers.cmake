# The layers of coinfold, lowest first. A file may include the headers of
# its own layer and of the layers before it, never those after it; names
# joined by commas share one layer. check_layers.cmake checks the tree
# against these lists (the layering test).

# The libraries, each a folder under coinfold/. The conversions and the text
# files both stand on the run time alone; the order lets the text files use
# the conversions, which they do not need today, and keeps the conversions
# free of the text files, so that images and scans link without them.
set(coinfold_libraries
  runtime
  conversions
  text_io
  decimal
  money)

# The units inside coinfold/runtime/: a unit is the header and the source of
# one name; platform is every file of platform/.
set(coinfold_runtime_units
  # the host's services
  platform
  # the records of failures (no source of their own), the lock, the version
  exception_data,system_lock,version
  # the registry; defines the predefined identities
  exception_table
  # the information text, the writers to standard error
  exception_information
  # call-chain capture
  traceback
  # raising, handlers, trace settings, failure::what
  exceptions,failure,out_of_memory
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
