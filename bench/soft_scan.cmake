# The software extended arithmetic beside the x87 (x86-64 only).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  coinfold_add_bench(soft_scan_bench soft_scan_bench.cpp)
endif()
