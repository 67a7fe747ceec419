/*
 * Looks for a tool in four fixed folders in order and supplies the fixed environment for running
 * it.
 */
#include "samba/collector/SambaTools.h"

#include <sys/stat.h>

std::string SystemToolPath(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"}) {
    const std::string path = folder + name;
    struct stat info {};
    // stat follows links, so a link to a regular file counts.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return "/usr/bin/" + name;
}

const std::vector<std::string>& ToolEnvironment() {
  static const std::vector<std::string> environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C.UTF-8"};
  return environment;
}
