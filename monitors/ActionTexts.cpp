#include "monitors/ActionTexts.h"

namespace {
constexpr char kNewline[] = "\r\n";
// A question lists at most so many sessions by name, so that the box stays on the screen.
constexpr std::size_t kNamedSessions = 20;

const std::string& Cell(const ListRow& row, std::size_t column) {
  static const std::string empty;
  return column < row.texts.size() ? row.texts[column] : empty;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string SessionName(const ListRow& session) {
  return Quoted(Cell(session, 1)) + " on " + Quoted(Cell(session, 0));
}
}  // namespace

std::string CopyText(const std::vector<std::string>& titles, const std::vector<const ListRow*>& rows) {
  std::string text;
  for (std::size_t c = 0; c < titles.size(); ++c) {
    if (c > 0) text += '\t';
    text += titles[c];
  }
  for (const ListRow* row : rows) {
    text += kNewline;
    for (std::size_t c = 0; c < titles.size(); ++c) {
      if (c > 0) text += '\t';
      text += Cell(*row, c);
    }
  }
  return text;
}

std::string DisconnectQuestion(const std::vector<const ListRow*>& sessions) {
  if (sessions.size() == 1) {
    return "Disconnect user " + SessionName(*sessions[0]) + "?" + kNewline + kNewline +
           "Files that this user has open may lose unsaved data.";
  }
  std::string text = "Disconnect these " + std::to_string(sessions.size()) + " sessions?" + kNewline;
  for (std::size_t i = 0; i < sessions.size() && i < kNamedSessions; ++i) {
    text += kNewline + std::string("user ") + SessionName(*sessions[i]);
  }
  if (sessions.size() > kNamedSessions) {
    text += kNewline + std::string("and ") + std::to_string(sessions.size() - kNamedSessions) +
            " more";
  }
  return text + kNewline + kNewline + "Files that these users have open may lose unsaved data.";
}

std::string DisconnectFailure(const ListRow& session, const std::string& systemText) {
  return "Could not disconnect user " + SessionName(session) + ":" + kNewline + systemText;
}

std::string CloseFileQuestion(const ListRow& file) {
  return "Close " + Quoted(Cell(file, 0)) + ", open by user " + Quoted(Cell(file, 1)) + "?" +
         kNewline + kNewline + "Changes the user has not saved may be lost.";
}

std::string CloseFileFailure(const ListRow& file, const std::string& systemText) {
  return "Could not close " + Quoted(Cell(file, 0)) + ", open by user " + Quoted(Cell(file, 1)) +
         ":" + kNewline + systemText;
}

std::u16string UncClientName(const std::u16string& client) {
  if (client.rfind(u"\\\\", 0) == 0) return client;
  return u"\\\\" + client;
}
