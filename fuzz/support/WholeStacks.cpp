// Linked into the fuzz programs whose inputs reach Tremor (fuzz/CMakeLists.txt). Tremor is built
// without frame pointers, so the fast unwinder keeps no frame above the Tremor function that
// allocated, and a suppression could only name one that every stream's headers go through; with
// whole stacks fuzz/lsan-suppressions.txt names the frame of the path that drops the memory. The
// slow unwinder costs these targets no measurable executions a second.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
