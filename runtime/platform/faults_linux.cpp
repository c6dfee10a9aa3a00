// Signal handling for the fault mapping.
