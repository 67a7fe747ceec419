// The probe's commands. Each takes its arguments after the command name and returns the
// process exit code: 0 done, 1 not found or timed out (message on stderr).
#pragma once

#include <string>
#include <vector>

namespace tfprobe {

using Args = std::vector<std::string>;

int wait_window(const Args& args);  // <selector> <timeout-ms>
int top(const Args& args);          // <selector>
int windows(const Args& args);      // <selector>
int list(const Args& args);         // <selector> <control-id>
int tabs(const Args& args);         // <selector>
int icons(const Args& args);        // <selector>
int checks(const Args& args);       // <selector>
int sysmenu(const Args& args);      // <selector>
int origin(const Args& args);       // <selector>
int cells(const Args& args);        // <selector> <control-id>
int cell_rect(const Args& args);    // <selector> <control-id> <row> <column>
int tooltip(const Args& args);      // <selector> <control-id> <row> <column> <timeout-ms>

int select_tab(const Args& args);   // <selector> <index>
int key(const Args& args);          // <selector> <focus-control-id or 0> <vk>
int click(const Args& args);        // <selector> <control-id>
int syscommand(const Args& args);   // <selector> <command>
int post(const Args& args);         // <selector> <message> <wparam> <lparam>
int messagebox(const Args& args);   // <caption> <timeout-ms>
int tray_delete(const Args& args);  // <selector> <icon-id>
int post_registered(const Args& args);  // <selector> <message-name>

// Numbers as written on the command line: decimal, or hex with 0x.
long long number(const std::string& text);

}  // namespace tfprobe
