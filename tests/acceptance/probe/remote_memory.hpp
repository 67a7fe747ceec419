// Memory inside another process, for the control messages whose parameters are pointers
// (LVM_GETITEMTEXTA, TCM_GETITEMA, ...): the control reads and writes them in its own
// address space, so the structures and text buffers must live there.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace tfprobe {

class RemoteProcess {
 public:
  explicit RemoteProcess(HWND owner);
  ~RemoteProcess();
  RemoteProcess(const RemoteProcess&) = delete;
  RemoteProcess& operator=(const RemoteProcess&) = delete;

  bool Ok() const { return m_process != nullptr; }
  HANDLE Handle() const { return m_process; }

 private:
  HANDLE m_process = nullptr;
};

class RemoteBuffer {
 public:
  RemoteBuffer(const RemoteProcess& process, std::size_t size);
  ~RemoteBuffer();
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool Ok() const { return m_address != nullptr; }
  void* Address() const { return m_address; }
  // The address of a byte inside the buffer, as the target process sees it.
  void* At(std::size_t offset) const { return static_cast<char*>(m_address) + offset; }
  LPARAM Param() const { return reinterpret_cast<LPARAM>(m_address); }

  bool Write(const void* data, std::size_t size, std::size_t offset = 0) const;
  bool Read(void* data, std::size_t size, std::size_t offset = 0) const;
  // A NUL-terminated 8-bit text starting at offset, at most max bytes.
  std::string ReadText(std::size_t offset, std::size_t max) const;

 private:
  HANDLE m_process;
  void* m_address = nullptr;
};

}  // namespace tfprobe
