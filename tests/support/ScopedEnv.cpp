/*
 * Copies a variable's value, if it has one, on construction, then sets or unsets the variable. On
 * destruction it restores that value or unsets the variable again. ScopedXdgHomes pairs two such
 * guards for the XDG data and config homes.
 */
#include "tests/support/ScopedEnv.h"

#include <cstdlib>
#include <utility>

namespace koru::test {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // The pointer from getenv may not stay valid after the setenv below, so the old value is copied
  // into old_ before the change.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) ::setenv(name_.c_str(), value->c_str(), 1);
  else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
  else ::unsetenv(name_.c_str());
}

ScopedXdgHomes::ScopedXdgHomes(const std::filesystem::path& dataHome, const std::filesystem::path& configHome)
    : dataHome_(dataHome),
      configHome_(configHome),
      data_("XDG_DATA_HOME", dataHome.string()),
      config_("XDG_CONFIG_HOME", configHome.string()) {}

}  // namespace koru::test
