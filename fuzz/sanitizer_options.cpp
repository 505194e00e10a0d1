// Sanitizer settings every fuzz target is built with: undefined behaviour stops the run like a
// crash does, so the fuzzer keeps the input that caused it.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}

// The desktop's font configuration library keeps its caches unreachable for the leak checker;
// those allocations are made once per font and are not the program's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
