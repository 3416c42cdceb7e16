// Times a program's first frame from the X server's damage events:
//
//   first_frame TITLE SECONDS -- PROGRAM ARGS...
//
// starts the program and prints "pid=N ms=T cpu_ms=C width=W height=H": T is
// the time from the start to the first damage of its window titled TITLE
// whose rectangle shows anything but black, C the processor time the
// program had used by then (all its threads, read as the damage is seen),
// W x H that window's size. Only a
// damaged rectangle is read, once, when the server reports it: the window is
// never read over and over, which would slow a larger window more. Exits 1
// when no such frame comes within SECONDS; the program is left running
// either way (its output goes to standard error), for the caller to end.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

static double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The processor time of every thread of the process, from the scheduler's
// nanoseconds, in milliseconds.
static double ProcessorMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (folder == nullptr) return -1;
  double total = 0;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    if (FILE* f = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
      unsigned long long ns = 0;
      if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) / 1e6;
      std::fclose(f);
    }
  }
  closedir(folder);
  return total;
}

// A window may go away, or not be viewable yet, between an event and a read.
static int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

static bool HasTitle(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool same = std::strcmp(name, title) == 0;
  XFree(name);
  return same;
}

// Whether the rectangle of the window shows anything but black.
static bool ShowsSomething(Display* display, Window window, int x, int y, unsigned width, unsigned height) {
  if (width == 0 || height == 0) return false;
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  for (int row = 0; row < image->height && !found; ++row) {
    for (int col = 0; col < image->width && !found; ++col) {
      found = (XGetPixel(image, col, row) & 0xFFFFFF) != 0;
    }
  }
  XDestroyImage(image);
  return found;
}

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: first_frame TITLE SECONDS -- PROGRAM ARGS...\n");
    return 2;
  }
  const char* title = argv[1];
  const double limit_ms = std::atof(argv[2]) * 1000.0;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_frame: cannot open the display\n");
    return 1;
  }
  int damage_event = 0;
  int damage_error = 0;
  if (XDamageQueryExtension(display, &damage_event, &damage_error) == 0) {
    std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(2, 1);
    execvp(argv[4], argv + 4);
    std::perror(argv[4]);
    _exit(127);
  }
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }

  std::map<Window, Damage> watched;
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) == 0) {
      const double left = limit_ms - (Now() - start);
      if (left <= 0) {
        std::fprintf(stderr, "first_frame: no frame from \"%s\" within %s s\n", title, argv[2]);
        return 1;
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd, &readable);
      timeval wait{static_cast<time_t>(left / 1000), static_cast<suseconds_t>(static_cast<long>(left) % 1000 * 1000)};
      select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    XEvent event;
    XNextEvent(display, &event);
    const double at = Now() - start;  // before the rectangle is read
    const double cpu_ms = ProcessorMs(pid);
    Window window = 0;
    XRectangle area{0, 0, 0, 0};
    if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
      // Watched from its creation on, before anything can be drawn in it.
      watched[event.xcreatewindow.window] =
          XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
      continue;
    }
    if (event.type == MapNotify && watched.count(event.xmap.window) != 0) {
      // Drawn between its creation and the watch: one look at the whole.
      window = event.xmap.window;
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, window, &attributes) == 0) continue;
      area = {0, 0, static_cast<unsigned short>(attributes.width), static_cast<unsigned short>(attributes.height)};
    } else if (event.type == damage_event + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      window = damage.drawable;
      area = damage.area;
    } else {
      continue;
    }
    if (!HasTitle(display, window, title) ||
        !ShowsSomething(display, window, area.x, area.y, area.width, area.height)) {
      continue;
    }
    const double ms = at;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    std::printf("pid=%d ms=%.2f cpu_ms=%.2f width=%d height=%d\n", static_cast<int>(pid), ms, cpu_ms, attributes.width,
                attributes.height);
    std::fflush(stdout);
    for (const auto& [w, damage] : watched) XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
  }
}
