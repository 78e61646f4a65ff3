// A table's companion files, found without regard to case.
#include "tablecheck/TableFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(CompanionFiles, AreFoundInAnyCaseAndNamedInUpperCaseWhenNew)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    write(folder + "/Nmk50.Cdx", "x");
    EXPECT_EQ(zvcheck::companion(folder + "/nmk50.dbf", ".CDX"), folder + "/Nmk50.Cdx");
    EXPECT_EQ(zvcheck::companion(folder + "/nmk50.dbf", ".FPT"), folder + "/nmk50.FPT");
}

} // namespace
