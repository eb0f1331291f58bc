// A library a test plug-in links against, kept where the system loader does not look.
extern "C" __attribute__((visibility("default"))) int RivTestDependency(void) { return 7; }
