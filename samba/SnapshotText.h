#pragma once

#include <cstddef>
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

// What the adapter reads at most, sized for the largest real server: a line holds one path of
// at most 32,767 UTF-16 units (the protocol's limit), 3 bytes each in UTF-8 at worst, below a
// share path, with room to spare; 1,000,000 opens of ordinary paths take about 60 MB.
inline constexpr std::size_t kMaxSnapshotBytes = 256u << 20;
inline constexpr std::size_t kMaxLineBytes = 256u << 10;  // its LF included
inline constexpr std::size_t kMaxRecords = 2000000;       // session, file and share lines

std::string FormatSnapshot(const Snapshot& snapshot);
// Whether a formatted snapshot stays within the limits above, so the adapter will read it.
bool WithinReadLimits(std::string_view text);
// The records are stored only once the whole file has been checked line by line against the
// limits, the kinds and the end line's count.
std::optional<Snapshot> ParseSnapshot(std::string_view text);

// The adapter answers only from a snapshot taken less than this long ago (either way: a clock
// that jumped back makes an old snapshot look new). Any two times compare without overflow.
inline constexpr std::int64_t kSnapshotMaxAgeMs = 5000;
bool IsFresh(const Snapshot& snapshot, std::int64_t nowMs);

// Seconds a session has lasted at nowMs: 0 before its first tree connect.
std::uint32_t SessionSeconds(const SnapshotSession& session, std::int64_t nowMs);

}  // namespace samba
