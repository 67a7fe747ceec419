#include "remote_memory.hpp"

#include <vector>

namespace tfprobe {

RemoteProcess::RemoteProcess(HWND owner) {
  DWORD pid = 0;
  GetWindowThreadProcessId(owner, &pid);
  process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                             PROCESS_QUERY_INFORMATION,
                         FALSE, pid);
}

RemoteProcess::~RemoteProcess() {
  if (process_) CloseHandle(process_);
}

RemoteBuffer::RemoteBuffer(const RemoteProcess& process, std::size_t size)
    : process_(process.handle()) {
  if (process_)
    address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteBuffer::~RemoteBuffer() {
  if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
}

bool RemoteBuffer::write(const void* data, std::size_t size, std::size_t offset) const {
  SIZE_T done = 0;
  return WriteProcessMemory(process_, at(offset), data, size, &done) && done == size;
}

bool RemoteBuffer::read(void* data, std::size_t size, std::size_t offset) const {
  SIZE_T done = 0;
  return ReadProcessMemory(process_, at(offset), data, size, &done) && done == size;
}

std::string RemoteBuffer::read_text(std::size_t offset, std::size_t max) const {
  std::vector<char> text(max + 1, '\0');
  if (!read(text.data(), max, offset)) return {};
  return text.data();
}

}  // namespace tfprobe
