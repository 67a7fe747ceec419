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

  bool ok() const { return process_ != nullptr; }
  HANDLE handle() const { return process_; }

 private:
  HANDLE process_ = nullptr;
};

class RemoteBuffer {
 public:
  RemoteBuffer(const RemoteProcess& process, std::size_t size);
  ~RemoteBuffer();
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool ok() const { return address_ != nullptr; }
  void* address() const { return address_; }
  // The address of a byte inside the buffer, as the target process sees it.
  void* at(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
  LPARAM param() const { return reinterpret_cast<LPARAM>(address_); }

  bool write(const void* data, std::size_t size, std::size_t offset = 0) const;
  bool read(void* data, std::size_t size, std::size_t offset = 0) const;
  // A NUL-terminated 8-bit text starting at offset, at most max bytes.
  std::string read_text(std::size_t offset, std::size_t max) const;

 private:
  HANDLE process_;
  void* address_ = nullptr;
};

}  // namespace tfprobe
