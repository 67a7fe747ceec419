#pragma once

#include <optional>
#include <string>
#include <string_view>

// The stand-in's few dealings with the file system and the environment.
namespace standin {

// std::nullopt when the variable is not set; an empty text when it is set to nothing.
std::optional<std::wstring> EnvironmentValue(const wchar_t* name);

// The path of a file in the folder of the stand-in DLL itself.
std::wstring BesideModule(const wchar_t* fileName);

enum class ReadResult { Read, Missing, Unreadable };

// Opens with every sharing mode, so that a writer holding the file never makes the read fail
// on our side; a writer that does not share gives Unreadable.
ReadResult ReadWholeFile(const std::wstring& path, std::string& content);

void AppendLine(const std::wstring& path, std::string_view line);

std::string Utf8(const wchar_t* text);

}  // namespace standin
