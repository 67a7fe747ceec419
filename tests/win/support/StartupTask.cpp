#include "tests/win/support/StartupTask.h"

#include <windows.h>
#include <taskschd.h>

#include "settings/ComOwners.h"

namespace wintest {
namespace {

ComPointer<ITaskFolder> RootFolder() {
  ITaskService* rawService = nullptr;
  if (FAILED(::CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(ITaskService), reinterpret_cast<void**>(&rawService)))) {
    return {};
  }
  const ComPointer<ITaskService> service(rawService);
  VARIANT none;
  ::VariantInit(&none);
  if (FAILED(service.Get()->Connect(none, none, none, none))) return {};
  const SystemString root = MakeSystemString(u"\\");
  ITaskFolder* folder = nullptr;
  if (FAILED(service.Get()->GetFolder(root.Get(), &folder))) return {};
  return ComPointer<ITaskFolder>(folder);
}

}  // namespace

std::optional<std::string> StoredStartupTask() {
  const ComScope com;
  const ComPointer<ITaskFolder> folder = RootFolder();
  if (!folder) return std::nullopt;
  const SystemString name = MakeSystemString(u"Tallowfen");
  IRegisteredTask* rawTask = nullptr;
  if (FAILED(folder.Get()->GetTask(name.Get(), &rawTask))) return std::nullopt;
  const ComPointer<IRegisteredTask> task(rawTask);
  BSTR rawXml = nullptr;
  if (FAILED(task.Get()->get_Xml(&rawXml))) return std::string();
  const SystemString xml(rawXml);
  std::string text;
  for (UINT i = 0; xml && i < ::SysStringLen(xml.Get()); ++i) {
    const wchar_t c = xml.Get()[i];
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

void DeleteStartupTask() {
  const ComScope com;
  const ComPointer<ITaskFolder> folder = RootFolder();
  if (!folder) return;
  const SystemString name = MakeSystemString(u"Tallowfen");
  folder.Get()->DeleteTask(name.Get(), 0);
}

}  // namespace wintest
