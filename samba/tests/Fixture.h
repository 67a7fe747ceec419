#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace samba {

// The bytes of a captured file in samba/tests/fixtures, as the tools printed them.
inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(SAMBA_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace samba
