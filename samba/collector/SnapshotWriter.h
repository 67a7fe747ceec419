#pragma once

#include <string>
#include <sys/types.h>

// Replaces the snapshot in one step: the new content goes to a temporary file beside it, owned
// by root and `group`, mode 0640 (it names users and paths), which is then renamed over the old
// one, so a reader sees the old snapshot or the new one and never a part. The folder is created
// (0750, same owner) when missing. Returns an empty text on success, else why it failed.
std::string WriteSnapshotFile(const std::string& path, const std::string& content, gid_t group);
