#include "support/ThreadStates.h"

#include <fstream>
#include <string>

bool isSleeping (pid_t thread)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (thread) + "/stat");
    std::string line;
    std::getline (stat, line);
    // The state follows the name, which stands in parentheses and may hold any character.
    const auto nameEnd = line.rfind (')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}
