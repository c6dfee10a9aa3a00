# The ledger workload, written with coinfold and in plain C++ with {fmt}.
add_executable(ledger_coinfold ledger_coinfold.cpp)
target_link_libraries(ledger_coinfold PRIVATE coinfold::money coinfold::text_io fmt::fmt)
target_link_options(ledger_coinfold PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
add_executable(ledger_plain ledger_plain.cpp)
target_link_libraries(ledger_plain PRIVATE fmt::fmt)
target_link_options(ledger_plain PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
