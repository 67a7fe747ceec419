#pragma once
// One owning handle type for every kind of handle the program releases itself: icons it loads
// for its own use, image lists, menus, threads, events and registry keys. Not copyable; movable.
#include <windows.h>
#include <commctrl.h>

#include <utility>

template <class Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) : m_handle(handle) {}
  ~UniqueHandle() { Reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Type Get() const { return m_handle; }
  explicit operator bool() const { return Traits::IsValid(m_handle); }

  Type Release() { return std::exchange(m_handle, Traits::Invalid()); }
  void Reset(Type handle = Traits::Invalid()) {
    Type old = std::exchange(m_handle, handle);
    if (Traits::IsValid(old)) Traits::Close(old);
  }

 private:
  Type m_handle = Traits::Invalid();
};

template <class T, auto CloseFunction>
struct NullIsInvalidTraits {
  using Type = T;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type handle) { return handle != nullptr; }
  static void Close(Type handle) { CloseFunction(handle); }
};

using KernelHandle = UniqueHandle<NullIsInvalidTraits<HANDLE, &::CloseHandle>>;
using IconHandle = UniqueHandle<NullIsInvalidTraits<HICON, &::DestroyIcon>>;
using MenuHandle = UniqueHandle<NullIsInvalidTraits<HMENU, &::DestroyMenu>>;
using ImageListHandle = UniqueHandle<NullIsInvalidTraits<HIMAGELIST, &::ImageList_Destroy>>;
using RegistryKey = UniqueHandle<NullIsInvalidTraits<HKEY, &::RegCloseKey>>;
// A window the program creates for itself and no parent destroys for it.
using WindowHandle = UniqueHandle<NullIsInvalidTraits<HWND, &::DestroyWindow>>;
