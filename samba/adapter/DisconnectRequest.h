#pragma once

#include <windows.h>
#include <lm.h>

#include <cstdint>

// Disconnect on Samba goes through the collector, the only part that may end a connection: the
// adapter leaves a request naming the session's id in the folder `requests` beside the snapshot
// and waits up to 5 s for the collector's answer. The folder lets in the operators' group only,
// so for anyone else the kernel refuses the request before the collector sees it.
namespace adapter {

// done: NERR_Success; gone: NERR_ClientNameNotFound; refused, or no way into the folder:
// ERROR_ACCESS_DENIED; no folder (no operators' group on the server): ERROR_NOT_SUPPORTED;
// no answer within 5 s: ERROR_TIMEOUT; failed: NERR_InternalError.
NET_API_STATUS RequestDisconnect(std::uint32_t sessionId);

}  // namespace adapter
