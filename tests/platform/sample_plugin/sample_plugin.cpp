// A tiny shared library for the plugin loader's tests.
extern "C" __attribute__((visibility("default"))) int sample_answer(int x) { return x * 2 + 1; }
