#include "settings/StartupTaskDefinition.h"

std::u16string XmlEscaped(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      case u'"': escaped += u"&quot;"; break;
      case u'\'': escaped += u"&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The program runs for as long as the user keeps it, on battery as on mains: the scheduler's
// defaults would not start it on battery, stop it when the power cable is pulled and end it
// after three days.
std::u16string StartupTaskXml(std::u16string_view userId, std::u16string_view command) {
  const std::u16string user = XmlEscaped(userId);
  return u"<?xml version=\"1.0\"?>\r\n"
         u"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
         u"  <RegistrationInfo>\r\n"
         u"    <Description>Starts Tallowfen when the user logs on.</Description>\r\n"
         u"  </RegistrationInfo>\r\n"
         u"  <Triggers>\r\n"
         u"    <LogonTrigger>\r\n"
         u"      <Enabled>true</Enabled>\r\n"
         u"      <UserId>" + user + u"</UserId>\r\n"
         u"    </LogonTrigger>\r\n"
         u"  </Triggers>\r\n"
         u"  <Principals>\r\n"
         u"    <Principal id=\"Author\">\r\n"
         u"      <UserId>" + user + u"</UserId>\r\n"
         u"      <LogonType>InteractiveToken</LogonType>\r\n"
         u"      <RunLevel>HighestAvailable</RunLevel>\r\n"
         u"    </Principal>\r\n"
         u"  </Principals>\r\n"
         u"  <Settings>\r\n"
         u"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
         u"    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\r\n"
         u"    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\r\n"
         u"    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\r\n"
         u"    <Enabled>true</Enabled>\r\n"
         u"  </Settings>\r\n"
         u"  <Actions Context=\"Author\">\r\n"
         u"    <Exec>\r\n"
         u"      <Command>" + XmlEscaped(command) + u"</Command>\r\n"
         u"    </Exec>\r\n"
         u"  </Actions>\r\n"
         u"</Task>\r\n";
}
