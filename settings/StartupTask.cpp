#include "settings/StartupTask.h"

#include <taskschd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/Handle.h"
#include "settings/ComOwners.h"
#include "settings/StartupTaskDefinition.h"

namespace {

HRESULT LastErrorResult() {
  const DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// The full path of the running executable in UTF-16, however long, so that no character is
// lost to the 8-bit code page.
std::u16string ExecutablePathW() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// "DOMAIN\user" of the account this process runs for.
HRESULT CurrentUserId(std::u16string* userId) {
  HANDLE rawToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return LastErrorResult();
  const KernelHandle token(rawToken);
  DWORD size = 0;
  ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return LastErrorResult();
  std::vector<BYTE> buffer(size);
  if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
    return LastErrorResult();
  }
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<wchar_t> name(256), domain(256);
  for (;;) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD domainLength = static_cast<DWORD>(domain.size());
    SID_NAME_USE use{};
    if (::LookupAccountSidW(nullptr, sid, name.data(), &nameLength, domain.data(), &domainLength,
                            &use)) {
      break;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return LastErrorResult();
    name.resize(std::max<size_t>(nameLength, name.size() * 2));
    domain.resize(std::max<size_t>(domainLength, domain.size() * 2));
  }
  const auto* domainText = reinterpret_cast<const char16_t*>(domain.data());
  const auto* nameText = reinterpret_cast<const char16_t*>(name.data());
  *userId = std::u16string(domainText) + u"\\" + nameText;
  return S_OK;
}

// The scheduler's root folder on this machine.
HRESULT OpenRootFolder(ComPointer<ITaskFolder>* folder) {
  ITaskService* rawService = nullptr;
  HRESULT result = ::CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(ITaskService), reinterpret_cast<void**>(&rawService));
  if (FAILED(result)) return result;
  const ComPointer<ITaskService> service(rawService);
  VARIANT none;
  ::VariantInit(&none);
  result = service.Get()->Connect(none, none, none, none);
  if (FAILED(result)) return result;
  const SystemString root = MakeSystemString(u"\\");
  if (!root) return E_OUTOFMEMORY;
  ITaskFolder* rawFolder = nullptr;
  result = service.Get()->GetFolder(root.Get(), &rawFolder);
  if (FAILED(result)) return result;
  *folder = ComPointer<ITaskFolder>(rawFolder);
  return S_OK;
}

}  // namespace

HRESULT RegisterStartupTask() {
  const std::u16string executable = ExecutablePathW();
  if (executable.empty()) return LastErrorResult();
  std::u16string userId;
  HRESULT result = CurrentUserId(&userId);
  if (FAILED(result)) return result;

  const ComScope com;
  if (!com.Usable()) return com.Result();
  ComPointer<ITaskFolder> folder;
  result = OpenRootFolder(&folder);
  if (FAILED(result)) return result;

  const SystemString name = MakeSystemString(kStartupTaskName);
  const SystemString xml = MakeSystemString(StartupTaskXml(userId, u"\"" + executable + u"\""));
  if (!name || !xml) return E_OUTOFMEMORY;
  VARIANT none;
  ::VariantInit(&none);
  IRegisteredTask* rawTask = nullptr;
  // The definition names its user, and the task runs with that user's log-on token: no
  // password is stored.
  result = folder.Get()->RegisterTask(name.Get(), xml.Get(), TASK_CREATE_OR_UPDATE, none, none,
                                      TASK_LOGON_INTERACTIVE_TOKEN, none, &rawTask);
  const ComPointer<IRegisteredTask> task(rawTask);
  return FAILED(result) ? result : S_OK;
}

HRESULT RemoveStartupTask() {
  const ComScope com;
  if (!com.Usable()) return com.Result();
  ComPointer<ITaskFolder> folder;
  HRESULT result = OpenRootFolder(&folder);
  if (FAILED(result)) return result;
  const SystemString name = MakeSystemString(kStartupTaskName);
  if (!name) return E_OUTOFMEMORY;
  result = folder.Get()->DeleteTask(name.Get(), 0);
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return S_OK;
  return FAILED(result) ? result : S_OK;
}

HRESULT FindStartupTask(bool* registered) {
  const ComScope com;
  if (!com.Usable()) return com.Result();
  ComPointer<ITaskFolder> folder;
  HRESULT result = OpenRootFolder(&folder);
  if (FAILED(result)) return result;
  const SystemString name = MakeSystemString(kStartupTaskName);
  if (!name) return E_OUTOFMEMORY;
  IRegisteredTask* rawTask = nullptr;
  result = folder.Get()->GetTask(name.Get(), &rawTask);
  const ComPointer<IRegisteredTask> task(rawTask);
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
      result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
    *registered = false;
    return S_OK;
  }
  if (FAILED(result)) return result;
  *registered = true;
  return S_OK;
}
