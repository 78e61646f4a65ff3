// The bytes of a file as they lie, for tests that show a file untouched.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zv::test {

inline std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace zv::test
