#pragma once
// The data directory holds what the server trusts as the player (prefs.json's userID): only the player
// may read it.
#include <string>
#include <system_error>

namespace engine {

// Creates the folder (mode 0700) and any missing parents (default mode); an existing folder is left as
// it is. False with the reason in ec when it cannot be created.
bool createPrivateDirectory(const std::string& dir, std::error_code& ec);

}  // namespace engine
