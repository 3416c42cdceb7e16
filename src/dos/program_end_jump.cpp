// The program's end as a long jump back to RunToEnd: no exceptions.
#include <csetjmp>
#include <cstdlib>

#include "dos/ending.h"
#include "dos/program_end.h"

namespace platform {

namespace {
// Where the run under way lands at its end, and the end it lands with.
std::jmp_buf* landing = nullptr;
ProgramEnded ending;
}  // namespace

void EndProgram(const ProgramEnded& ended) {
  // An end with no run to take it, as an exception that nothing catches.
  if (landing == nullptr) std::abort();
  ending = ended;
  std::longjmp(*landing, 1);
}

ProgramEnded RunToEnd(Host&, const std::function<void()>& program) {
  std::jmp_buf here;
  landing = &here;
  if (setjmp(here) == 0) {
    program();
    Halt(0);
  }
  landing = nullptr;
  return ending;
}

}  // namespace platform
