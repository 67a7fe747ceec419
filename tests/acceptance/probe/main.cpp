// tfprobe: looks at and pokes the windows of another process, for the black-box tests that
// a Linux-side driver runs under Wine. Usage: tfprobe <command> <arguments...>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "commands.hpp"

namespace {

struct Command {
  const char* name;
  std::size_t arguments;
  int (*run)(const tfprobe::Args&);
  const char* usage;
};

constexpr Command kCommands[] = {
    {"wait-window", 2, tfprobe::wait_window, "<selector> <timeout-ms>"},
    {"top", 1, tfprobe::top, "<selector>"},
    {"windows", 1, tfprobe::windows, "<selector>"},
    {"list", 2, tfprobe::list, "<selector> <control-id>"},
    {"tabs", 1, tfprobe::tabs, "<selector>"},
    {"icons", 1, tfprobe::icons, "<selector>"},
    {"checks", 1, tfprobe::checks, "<selector>"},
    {"sysmenu", 1, tfprobe::sysmenu, "<selector>"},
    {"origin", 1, tfprobe::origin, "<selector>"},
    {"cells", 2, tfprobe::cells, "<selector> <control-id>"},
    {"cell-rect", 4, tfprobe::cell_rect, "<selector> <control-id> <row> <column>"},
    {"tooltip", 5, tfprobe::tooltip, "<selector> <control-id> <row> <column> <timeout-ms>"},
    {"select-tab", 2, tfprobe::select_tab, "<selector> <index>"},
    {"key", 3, tfprobe::key, "<selector> <focus-control-id or 0> <vk>"},
    {"click", 2, tfprobe::click, "<selector> <control-id>"},
    {"syscommand", 2, tfprobe::syscommand, "<selector> <command>"},
    {"post", 4, tfprobe::post, "<selector> <message> <wparam> <lparam>"},
    {"messagebox", 2, tfprobe::messagebox, "<caption> <timeout-ms>"},
    {"tray-delete", 2, tfprobe::tray_delete, "<selector> <icon-id>"},
    {"post-registered", 2, tfprobe::post_registered, "<selector> <message-name>"},
};

int usage() {
  std::fprintf(stderr,
               "usage: tfprobe <command> <arguments>\n"
               "a selector is an exact title, prefix:<title start>, class:<name> or hwnd:<hex>\n");
  for (const auto& command : kCommands)
    std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // LF line ends whatever the C library's text mode would do; the driver splits on LF.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 2) return usage();
  for (const auto& command : kCommands) {
    if (std::strcmp(argv[1], command.name) != 0) continue;
    tfprobe::Args args(argv + 2, argv + argc);
    if (args.size() != command.arguments) return usage();
    return command.run(args);
  }
  return usage();
}
