#pragma once

#include <string>
#include <vector>

// Where root finds Samba's tools and what it gives them: absolute paths, and an environment of
// its own, so that neither the caller's PATH nor its loader variables choose what runs as root.

// The first of /usr/bin, /usr/sbin, /bin and /sbin that holds the tool, else the path under
// /usr/bin (a failed run then names it).
std::string SystemToolPath(const std::string& name);

// PATH of the system's folders only and a UTF-8 C locale; nothing else of the caller's.
const std::vector<std::string>& ToolEnvironment();
