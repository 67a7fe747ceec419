#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// One heap block per answer: the record array in the system's layout, then the UTF-16 strings
// the records point to, so that one NetApiBufferFree releases all of it.
namespace adapter {

class RecordBuffer {
 public:
  // records: how many; units: UTF-16 units of all strings, terminators included.
  RecordBuffer(std::size_t records, std::size_t recordSize, std::size_t units);
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;
  ~RecordBuffer();

  bool Allocated() const { return m_block != nullptr; }
  template <class Record>
  Record* Records() {
    return static_cast<Record*>(m_block);
  }
  // Copies text into the string area and returns where it now lies.
  LPWSTR Put(const std::u16string& text);
  // Hands the block to the caller, who frees it with NetApiBufferFree.
  LPBYTE Release();

  static void Free(void* block);

 private:
  void* m_block = nullptr;
  wchar_t* m_next = nullptr;
};

}  // namespace adapter
