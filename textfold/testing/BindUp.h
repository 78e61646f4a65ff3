// For tests: binds the index function UP in this program's table engine the
// way the program does, through a registration file naming textfold and
// MyUpper. Does nothing when UP is bound already.
#pragma once

#include "xbase/Expression.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace zv::testing {

inline void bindUpThroughRegistration()
{
    if (xb::UserFunctions::instance().find("UP")) return;
    const std::filesystem::path file = std::filesystem::temp_directory_path()
                                       / ("sdecdx-" + std::to_string(getpid()) + ".udf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "[udf01]\r\nDLLName32=textfold.dll\r\nDLLFuncName=MyUpper\r\nxBaseFuncName=UP\r\n"
               "ReturnType=STRING\r\nParam1Type=STRING\r\n";
    }
    int bound = 0;
    EXPECT_NO_THROW(bound = xb::UserFunctions::instance().loadRegistrationFile(file.string()));
    std::filesystem::remove(file);
    ASSERT_EQ(bound, 1);
}

} // namespace zv::testing
