#include "samba/adapter/RecordBuffer.h"

#include <algorithm>

namespace adapter {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

RecordBuffer::RecordBuffer(std::size_t records, std::size_t recordSize, std::size_t units) {
  m_block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, records * recordSize + units * sizeof(wchar_t));
  if (m_block) m_next = reinterpret_cast<wchar_t*>(static_cast<char*>(m_block) + records * recordSize);
}

RecordBuffer::~RecordBuffer() { Free(m_block); }

LPWSTR RecordBuffer::Put(const std::u16string& text) {
  wchar_t* const start = m_next;
  m_next = std::copy(text.begin(), text.end(), m_next);
  *m_next++ = L'\0';
  return start;
}

LPBYTE RecordBuffer::Release() {
  void* const block = m_block;
  m_block = nullptr;
  return static_cast<LPBYTE>(block);
}

void RecordBuffer::Free(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace adapter
