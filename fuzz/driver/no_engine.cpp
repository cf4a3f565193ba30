// Empty coverage hooks for the programs of the instrumented build that are not fuzz targets
// (tests, tools): the code they link is compiled with -fsanitize-coverage=trace-pc,trace-cmp, and
// without an engine nothing needs to learn from it. Weak, so that the fuzz targets' driver
// (coverage.cpp) wins; the comparison hooks have weak defaults in the sanitizer runtime already.
extern "C" {
__attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {}
__attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
__attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
}
