#pragma once
// The block a network enumeration call allocates for its records, released with NetApiBufferFree
// by its one owner, success or failure.
#include <windows.h>
#include <lmapibuf.h>

class NetBuffer {
 public:
  NetBuffer() = default;
  ~NetBuffer() { Reset(); }
  NetBuffer(const NetBuffer&) = delete;
  NetBuffer& operator=(const NetBuffer&) = delete;

  // For the call's out-parameter; a block still held from an earlier call is released first.
  LPBYTE* Out() {
    Reset();
    return &m_buffer;
  }
  LPBYTE Get() const { return m_buffer; }
  template <class Record>
  const Record* As() const {
    return reinterpret_cast<const Record*>(m_buffer);
  }
  void Reset() {
    if (m_buffer) ::NetApiBufferFree(m_buffer);
    m_buffer = nullptr;
  }

 private:
  LPBYTE m_buffer = nullptr;
};
