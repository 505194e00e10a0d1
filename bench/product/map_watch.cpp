// zendra-bench-map-watch: starts a program and prints its process id and the milliseconds from
// the start until one of its windows is viewable on the X display (its main window shown); the
// program keeps running. Windows are found as xdotool finds them: top-level windows and their
// children (a window manager's frames) that are viewable and carry the process's _NET_WM_PID.
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window) {
  auto attributes = owned(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool belongsTo(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom, pid_t pid) {
  auto property = owned(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
      nullptr));
  return property && xcb_get_property_value_length(property.get()) == 4 &&
         *static_cast<const uint32_t*>(xcb_get_property_value(property.get())) ==
             static_cast<uint32_t>(pid);
}

// Whether a viewable window of `pid` sits under `parent`, at most `depth` levels down.
bool hasViewableWindow(xcb_connection_t* connection, xcb_window_t parent, xcb_atom_t pidAtom,
                       pid_t pid, int depth) {
  auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (!isViewable(connection, children[i])) continue;
    if (belongsTo(connection, children[i], pidAtom, pid)) return true;
    if (depth > 1 && hasViewableWindow(connection, children[i], pidAtom, pid, depth - 1))
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zendra-bench-map-watch PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "zendra-bench-map-watch: no X display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  auto atom = owned(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen("_NET_WM_PID"), "_NET_WM_PID"),
      nullptr));
  if (!atom) return 1;

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  // A check costs a few round trips to the server; every 2 ms keeps the watch light.
  while (!hasViewableWindow(connection, root, atom->atom, pid, 2)) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "zendra-bench-map-watch: %s ended before showing a window\n", argv[1]);
      return 1;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      std::fprintf(stderr, "zendra-bench-map-watch: no window of %s within 60 s\n", argv[1]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d %.1f\n", pid, ms);
  xcb_disconnect(connection);
  return 0;
}
