#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "samba/Snapshot.h"

// The snapshot file: UTF-8 text, one item per line, fields separated by TAB, lines ending in
// LF. Text fields escape backslash, TAB, CR and LF as \\ \t \r \n. Layout (README of samba/):
//
//   tallowfen-samba-snapshot  2
//   taken    <milliseconds since 1970>
//   session  <client>  <user>  <open count>  <first tree connect, seconds since 1970, or 0>  <id>
//   file     <id>  <permissions>  <lock count>  <path>  <user>
//   share    <name>  <remark>  <path>  <connections>
//   end      <number of session, file and share lines>
//
// A file that does not have exactly this form (a missing end line included) is malformed.
namespace samba {

std::string FormatSnapshot(const Snapshot& snapshot);
std::optional<Snapshot> ParseSnapshot(std::string_view text);

// The adapter answers only from a snapshot taken less than this long ago (either way: a clock
// that jumped back makes an old snapshot look new).
inline constexpr std::int64_t kSnapshotMaxAgeMs = 5000;
bool IsFresh(const Snapshot& snapshot, std::int64_t nowMs);

// Seconds a session has lasted at nowMs: 0 before its first tree connect.
std::uint32_t SessionSeconds(const SnapshotSession& session, std::int64_t nowMs);

}  // namespace samba
