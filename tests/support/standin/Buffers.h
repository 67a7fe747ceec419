#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Scenario.h"

// The buffers the enumeration calls hand out: one heap block per call holding the record array
// in the system's layout, followed by the strings the records point to, so that one
// NetApiBufferFree releases everything. No records give no block (nullptr).
namespace standin {

// SESSION_INFO_2[], each active time given by activeSeconds(the record's timeSeconds).
void* PackSessions(const std::vector<SessionRecord>& records,
                   const std::function<std::uint32_t(std::uint32_t)>& activeSeconds);
void* PackFiles(const std::vector<FileRecord>& records);        // FILE_INFO_3[]
void* PackShares(const std::vector<ShareRecord>& records);      // SHARE_INFO_502[]

void FreeBuffer(void* buffer);

}  // namespace standin
