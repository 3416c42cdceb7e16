// A small X11 helper for the end-to-end tests and the benchmark: finds a
// window by its title, saves what it shows, closes it as a window manager's
// close button does, and times a program's first frame.
//
//   xwindow find TITLE [SECONDS]      prints the window's id once it is mapped
//   xwindow shot ID FILE.ppm          the window's pixels as a binary PPM
//   xwindow close ID                  sends WM_DELETE_WINDOW
//   xwindow first-frame TITLE -- PROGRAM ARGS...
//       starts the program and prints "pid=N ms=T": T is the time from the
//       start to the first moment its window shows anything but black.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Milliseconds on a clock that does not jump when the system time is set: 2 s and 500000000 ns
// give 2500.0. Just differences between two readings mean anything.
static double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Xlib's default handler ends the process on an error. A window can vanish between being found and
// being read, so errors are dropped here and the failed call shows in its return value instead.
static int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Searches depth first and returns 0 when no viewable window has exactly this title. It goes below
// the root's children because many window managers put a program's window inside a frame window of
// their own.
static Window FindMapped(Display* display, Window under, const char* title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::strcmp(name, title) == 0 && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
    if (found == 0) found = FindMapped(display, children[i], title);
  }
  // XQueryTree hands the list over to the caller, and leaves it null for a window without
  // children.
  if (children != nullptr) XFree(children);
  return found;
}

// The caller frees the image with XDestroyImage. Null means that the window is gone or cannot be
// read, for instance because part of it lies off the screen.
static XImage* Grab(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return nullptr;
  return XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
}

static bool ShowsSomething(XImage* image) {
  // Looks at every fourth pixel both ways, a sixteenth of them, to keep polling quick; the mask
  // leaves out bits above the 24 of the colour.
  for (int y = 0; y < image->height; y += 4) {
    for (int x = 0; x < image->width; x += 4) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) return true;
    }
  }
  return false;
}

static int Shot(Display* display, Window window, const char* path) {
  XImage* image = Grab(display, window);
  if (image == nullptr) {
    std::fprintf(stderr, "xwindow: cannot read window %lu\n", window);
    return 1;
  }
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // The shifts fit a display with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
      // 0x123456 is written as 0x12, 0x34, 0x56, the order PPM wants.
      const unsigned char rgb[3] = {static_cast<unsigned char>((pixel & image->red_mask) >> 16),
                                    static_cast<unsigned char>((pixel & image->green_mask) >> 8),
                                    static_cast<unsigned char>(pixel & image->blue_mask)};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  XDestroyImage(image);
  // Buffered bytes may reach the disk only here, so a failure such as a full disk shows in this
  // result.
  return std::fclose(out) == 0 ? 0 : 1;
}

// Asks the program to close, as a window manager does, rather than killing it, so the program's
// own closing code gets to run.
static int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Waits until the server has handled the event, so it is not left in the queue when main closes
  // the connection.
  XSync(display, False);
  return 0;
}

static int FirstFrame(Display* display, const char* title, char** program) {
  // Read before the fork, so the time printed includes starting and loading the program.
  const double start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only this helper's line goes to whoever reads its output.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execvp(program[0], program);
    std::perror(program[0]);
    // Reached when execvp fails. _exit skips the exit handlers and buffered output copied from the
    // parent, which still uses the same display connection.
    _exit(127);
  }
  while (Now() - start < 10000) {
    const Window window = FindMapped(display, DefaultRootWindow(display), title);
    if (window != 0) {
      XImage* image = Grab(display, window);
      const bool something = image != nullptr && ShowsSomething(image);
      if (image != nullptr) XDestroyImage(image);
      if (something) {
        std::printf("pid=%d ms=%.1f\n", pid, Now() - start);
        // The program is left running; the caller has its pid from the printed line.
        return 0;
      }
    }
    // The half millisecond pause and the time of one search and grab bound how exact the result
    // can be.
    usleep(500);
  }
  std::fprintf(stderr, "xwindow: no frame from %s\n", program[0]);
  kill(pid, SIGKILL);
  return 1;
}

// Returns the exit status: 0 for done, 1 when the work itself failed, 2 for bad arguments.
static int Run(Display* display, int argc, char** argv) {
  const std::string command = argv[1];
  if (command == "find") {
    const double limit = (argc > 3 ? std::atof(argv[3]) : 10.0) * 1000.0;
    const double start = Now();
    while (Now() - start < limit) {
      const Window window = FindMapped(display, DefaultRootWindow(display), argv[2]);
      if (window != 0) {
        std::printf("%lu\n", window);
        return 0;
      }
      usleep(5000);
    }
    std::fprintf(stderr, "xwindow: no window titled %s\n", argv[2]);
    return 1;
  }
  // Base 0 accepts the decimal id that find prints as well as one written with 0x.
  if (command == "shot" && argc == 4) return Shot(display, std::strtoul(argv[2], nullptr, 0), argv[3]);
  if (command == "close") return Close(display, std::strtoul(argv[2], nullptr, 0));
  if (command == "first-frame" && argc > 4 && std::strcmp(argv[3], "--") == 0) {
    // Skips to the program's name after the "--"; argv ends in a null pointer, as execvp needs.
    return FirstFrame(display, argv[2], argv + 4);
  }
  std::fprintf(stderr, "xwindow: bad arguments\n");
  return 2;
}

int main(int argc, char** argv) {
  // Run reads argv[1] and argv[2] without checking, so both must exist.
  if (argc < 3) {
    std::fprintf(stderr, "usage: xwindow find|shot|close|first-frame ...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xwindow: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const int status = Run(display, argc, argv);
  XCloseDisplay(display);
  return status;
}
