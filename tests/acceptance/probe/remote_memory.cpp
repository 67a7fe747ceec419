#include "remote_memory.hpp"

#include <vector>

namespace tfprobe {

RemoteProcess::RemoteProcess(HWND owner) {
  DWORD pid = 0;
  GetWindowThreadProcessId(owner, &pid);
  m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                             PROCESS_QUERY_INFORMATION,
                         FALSE, pid);
}

RemoteProcess::~RemoteProcess() {
  if (m_process) CloseHandle(m_process);
}

RemoteBuffer::RemoteBuffer(const RemoteProcess& process, std::size_t size)
    : m_process(process.Handle()) {
  if (m_process)
    m_address = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteBuffer::~RemoteBuffer() {
  if (m_address) VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
}

bool RemoteBuffer::Write(const void* data, std::size_t size, std::size_t offset) const {
  SIZE_T done = 0;
  return WriteProcessMemory(m_process, At(offset), data, size, &done) && done == size;
}

bool RemoteBuffer::Read(void* data, std::size_t size, std::size_t offset) const {
  SIZE_T done = 0;
  return ReadProcessMemory(m_process, At(offset), data, size, &done) && done == size;
}

std::string RemoteBuffer::ReadText(std::size_t offset, std::size_t max) const {
  std::vector<char> text(max + 1, '\0');
  if (!Read(text.data(), max, offset)) return {};
  return text.data();
}

}  // namespace tfprobe
