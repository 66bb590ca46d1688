# What a sanitized program needs in its environment: leak checking on with whole stacks (so a
# suppression names the library that allocated, not just the last frame), GLib objects in plain
# malloc memory where leak checking sees them, UBSan stopping at its first finding, and the
# suppressions for the libraries' own reports (tests/sanitizers/). Unwinding whole stacks at every
# allocation makes a program several times slower, so a GUI test's watchdog allows it longer: the
# storm of 200 pop-ups, which takes about 20 s unsanitized, took 35 to over 60 s on a busy machine.
set(sanitizer_files ${PROJECT_SOURCE_DIR}/tests/sanitizers)
set(VELTRISK_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
  "LSAN_OPTIONS=suppressions=${sanitizer_files}/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=suppressions=${sanitizer_files}/ubsan.supp:halt_on_error=1:print_stacktrace=1"
  "G_SLICE=always-malloc"
  "VELTRISK_TEST_SECONDS=150")
