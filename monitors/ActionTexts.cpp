#include "monitors/ActionTexts.h"

namespace {
constexpr char16_t kNewline[] = u"\r\n";
// A question lists at most so many rows by name, so that the box stays on the screen.
constexpr std::size_t kNamedRows = 20;

const std::u16string& Cell(const ListRow& row, std::size_t column) {
  static const std::u16string empty;
  return column < row.texts.size() ? row.texts[column] : empty;
}

std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

std::u16string Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string SessionName(const ListRow& session) {
  return Quoted(Cell(session, 1)) + u" on " + Quoted(Cell(session, 0));
}

std::u16string FileName(const ListRow& file) {
  return Quoted(Cell(file, 0)) + u", open by user " + Quoted(Cell(file, 1));
}
}  // namespace

std::u16string CopyText(const std::vector<std::u16string>& titles,
                        const std::vector<const ListRow*>& rows) {
  std::u16string text;
  for (std::size_t c = 0; c < titles.size(); ++c) {
    if (c > 0) text += u'\t';
    text += titles[c];
  }
  for (const ListRow* row : rows) {
    text += kNewline;
    for (std::size_t c = 0; c < titles.size(); ++c) {
      if (c > 0) text += u'\t';
      text += Cell(*row, c);
    }
  }
  return text;
}

std::u16string DisconnectQuestion(const std::vector<const ListRow*>& sessions) {
  if (sessions.size() == 1) {
    return u"Disconnect user " + SessionName(*sessions[0]) + u"?" + kNewline + kNewline +
           u"Files that this user has open may lose unsaved data.";
  }
  std::u16string text = u"Disconnect these " + Number(sessions.size()) + u" sessions?" + kNewline;
  for (std::size_t i = 0; i < sessions.size() && i < kNamedRows; ++i) {
    text += kNewline + std::u16string(u"user ") + SessionName(*sessions[i]);
  }
  if (sessions.size() > kNamedRows) {
    text += kNewline + std::u16string(u"and ") + Number(sessions.size() - kNamedRows) + u" more";
  }
  return text + kNewline + kNewline + u"Files that these users have open may lose unsaved data.";
}

std::u16string DisconnectFailure(const ListRow& session, const std::u16string& systemText) {
  return u"Could not disconnect user " + SessionName(session) + u":" + kNewline + systemText;
}

std::u16string CloseFileQuestion(const std::vector<const ListRow*>& files) {
  if (files.size() == 1) {
    return u"Close " + FileName(*files[0]) + u"?" + kNewline + kNewline +
           u"Changes the user has not saved may be lost.";
  }
  std::u16string text = u"Close these " + Number(files.size()) + u" files?" + kNewline;
  for (std::size_t i = 0; i < files.size() && i < kNamedRows; ++i) {
    text += kNewline + FileName(*files[i]);
  }
  if (files.size() > kNamedRows) {
    text += kNewline + std::u16string(u"and ") + Number(files.size() - kNamedRows) + u" more";
  }
  return text + kNewline + kNewline + u"Changes the users have not saved may be lost.";
}

std::u16string CloseFileFailure(const ListRow& file, const std::u16string& systemText) {
  return u"Could not close " + Quoted(Cell(file, 0)) + u", open by user " + Quoted(Cell(file, 1)) +
         u":" + kNewline + systemText;
}

std::u16string UncClientName(const std::u16string& client) {
  if (client.rfind(u"\\\\", 0) == 0) return client;
  return u"\\\\" + client;
}
