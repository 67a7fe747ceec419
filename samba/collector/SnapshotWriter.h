#pragma once

#include <string>
#include <sys/types.h>

// Replaces the snapshot in one step: the new content goes to a file of a random name beside it,
// owned by root and `group`, mode 0640 (it names users and paths), which is then renamed over
// the old one, so a reader sees the old snapshot or the new one and never a part.
//
// Root writes only into a folder no one else can change: the folder must be a real folder, not
// a symbolic link, owned by the collector's user (root) and not writable by group or others;
// anything else is refused with a message that says so. A missing folder is created with mode
// 0750 and that group whatever the umask. Every step after opening the folder goes through its
// descriptor, so the folder cannot be swapped for another in between.
// Returns an empty text on success, else why it failed.
std::string WriteSnapshotFile(const std::string& path, const std::string& content, gid_t group);
