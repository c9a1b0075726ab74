// Runtime options of the sanitizer build, compiled into its test executables so they apply
// however a test is run (CTest, the executable by hand, test discovery at build time).

extern "C" {

// Report with a stack, and stop at the first finding.
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1";
}

// Leaks of the libraries we load (ODBC drivers, Qt's plugins) are theirs; the file says which
// and why.
const char* __lsan_default_options() {
    return "suppressions=" VORN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

} // extern "C"
