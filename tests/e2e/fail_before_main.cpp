// Preloaded into a program (LD_PRELOAD): every allocation made after the
// shared libraries have started and before main fails, as it would in a
// process short of memory, and counts. That window holds the program's own
// static constructors. At main it says on standard error how many it
// refused, and the program runs on with memory as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

bool refusing = false;
int refused = 0;

using Main = int (*)(int, char**, char**);
Main program_main = nullptr;

void* Refuse() {
  ++refused;
  errno = ENOMEM;
  return nullptr;
}

int MainReached(int argc, char** argv, char** env) {
  refusing = false;
  char line[96];
  const int length =
      std::snprintf(line, sizeof line, "fail_before_main: main reached, %d refused before it\n", refused);
  if (length > 0 && write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) return 125;
  return program_main(argc, argv, env);
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return refusing ? Refuse() : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return refusing ? Refuse() : __libc_calloc(count, size); }
void* realloc(void* block, size_t size) { return refusing ? Refuse() : __libc_realloc(block, size); }

// glibc's start: the program's constructors run inside it, then main.
int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtld_fini)(),
                      void* stack_end) {
  using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
  auto start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
  program_main = main;
  refusing = true;
  return start(MainReached, argc, argv, init, fini, rtld_fini, stack_end);
}
}
