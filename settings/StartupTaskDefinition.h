#pragma once
// The start at log-on as the system's task scheduler stores it: one task that starts the
// program when the given user logs on, in that user's session, with the highest rights the
// user has (the program asks for administrator rights, and the system does not start such a
// program from its run-at-startup key).
#include <string>
#include <string_view>

inline constexpr char16_t kStartupTaskName[] = u"Tallowfen";

// The task's definition in the scheduler's XML form. userId names the account ("DOMAIN\user")
// whose log-on starts the task; command is what it starts, the executable's quoted path. Both
// are escaped, so a folder named "A & B" stays a path and not markup.
std::u16string StartupTaskXml(std::u16string_view userId, std::u16string_view command);

// Text as XML character data or attribute value: &, <, >, " and ' as entities.
std::u16string XmlEscaped(std::u16string_view text);
