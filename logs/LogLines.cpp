#include "logs/LogLines.h"

#include "logs/NarrowText.h"

namespace {

constexpr std::string_view kStarLine =
    "***************************************************************";
static_assert(kStarLine.size() == 63);

std::string Banner(const std::string& timestamp, std::string_view startedText) {
  std::string text = "\r\n";
  text += kStarLine;
  text += "\r\n\r\n";
  text += timestamp;
  text += startedText;
  text += "\r\n\r\n";
  return text;
}

std::string Footer(const std::string& timestamp, std::string_view stoppedText) {
  std::string text = "\r\n";
  text += timestamp;
  text += stoppedText;
  text += "\r\n";
  return text;
}

// "<time> : User <user><middle><name><ending>"
std::string EventLine(const std::string& timestamp, std::u16string_view user,
                      std::string_view middle, std::u16string_view name,
                      std::string_view ending) {
  std::string text = timestamp;
  text += " : User ";
  text += NarrowText(user);
  text += middle;
  text += NarrowText(name);
  text += ending;
  return text;
}

}  // namespace

std::string SessionLogBanner(const std::string& timestamp) {
  return Banner(timestamp, " : Session logging started");
}

std::string SessionConnectedLine(const std::string& startTimestamp, std::u16string_view user,
                                 std::u16string_view client) {
  return EventLine(startTimestamp, user, " is connected from host ", client, "\r\n");
}

std::string SessionDisconnectedLine(const std::string& timestamp, std::u16string_view user,
                                    std::u16string_view client) {
  return EventLine(timestamp, user, " is disconnected from host ", client, " \r\n");
}

std::string SessionLogFooter(const std::string& timestamp) {
  return Footer(timestamp, " : Session logging is stopped");
}

std::string SharedFileLogBanner(const std::string& timestamp) {
  return Banner(timestamp, " : Shared file access logging started");
}

std::string SharedFileStartedLine(const std::string& timestamp, std::u16string_view user,
                                  std::u16string_view path) {
  return EventLine(timestamp, user, " has started accessing shared file ", path, "\r\n");
}

std::string SharedFileStoppedLine(const std::string& timestamp, std::u16string_view user,
                                  std::u16string_view path) {
  return EventLine(timestamp, user, " has stopped accessing shared file ", path, " \r\n");
}

std::string SharedFileLogFooter(const std::string& timestamp) {
  return Footer(timestamp, " : Shared file access logging is stopped");
}
