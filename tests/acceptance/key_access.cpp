// Changes who may write a registry key of the current user, from outside the program:
//   key_access.exe read-only <subkey>   everyone may read the key (created if missing), no one
//                                       may create it anew, set or delete its values
//   key_access.exe writable <subkey>    everyone may do everything with it again
// Exit 0 when the key's access rules were set, 1 otherwise, 2 for a usage error.
#include <windows.h>
#include <sddl.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* rules = nullptr;
  if (std::strcmp(argv[1], "read-only") == 0) {
    rules = "D:P(A;;KR;;;WD)";
  } else if (std::strcmp(argv[1], "writable") == 0) {
    rules = "D:(A;;KA;;;WD)";
  } else {
    return 2;
  }
  HKEY key = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, WRITE_DAC, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  LONG status = ERROR_INVALID_DATA;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorA(rules, SDDL_REVISION_1, &descriptor,
                                                             nullptr)) {
    status = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    ::LocalFree(descriptor);
  }
  ::RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : 1;
}
