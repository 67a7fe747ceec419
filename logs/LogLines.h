#pragma once

#include <string>
#include <string_view>

// The exact bytes of the two event logs. Lines end with CR LF; the lines for a client or a
// file use that has ended keep one blank before the line end. Names go through NarrowText
// and are never cut.

std::string SessionLogBanner(const std::string& timestamp);
std::string SessionConnectedLine(const std::string& startTimestamp, std::u16string_view user,
                                 std::u16string_view client);
std::string SessionDisconnectedLine(const std::string& timestamp, std::u16string_view user,
                                    std::u16string_view client);
std::string SessionLogFooter(const std::string& timestamp);

std::string SharedFileLogBanner(const std::string& timestamp);
std::string SharedFileStartedLine(const std::string& timestamp, std::u16string_view user,
                                  std::u16string_view path);
std::string SharedFileStoppedLine(const std::string& timestamp, std::u16string_view user,
                                  std::u16string_view path);
std::string SharedFileLogFooter(const std::string& timestamp);
