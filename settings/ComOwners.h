#pragma once
// Owners for what the system's COM interfaces hand out: an interface pointer, released once,
// and a system string (BSTR), freed once.
#include <windows.h>
#include <oleauto.h>

#include <string_view>

#include "framework/Handle.h"

template <class Interface>
struct ComReleaseTraits {
  using Type = Interface*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type pointer) { return pointer != nullptr; }
  static void Close(Type pointer) { pointer->Release(); }
};
template <class Interface>
using ComPointer = UniqueHandle<ComReleaseTraits<Interface>>;

using SystemString = UniqueHandle<NullIsInvalidTraits<BSTR, &::SysFreeString>>;

inline SystemString MakeSystemString(std::u16string_view text) {
  return SystemString(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                          static_cast<UINT>(text.size())));
}

// COM for this thread while it is used; a thread that already has it keeps its own.
class ComScope {
 public:
  ComScope() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(m_result)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool Usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return m_result; }

 private:
  HRESULT m_result;
};
