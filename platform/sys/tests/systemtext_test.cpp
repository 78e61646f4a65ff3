/*
 * Checks that norwegianReason turns English reasons from the system and libraries into Norwegian,
 * including one that follows a prefix. Text that is already Norwegian is expected back unchanged,
 * and systemReason is expected to map an error number the same way.
 */
#include "sys/SystemText.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

using namespace zv::sys;

namespace {

TEST(SystemText, ReasonsOfTheSystemAndTheLibrariesComeInNorwegian)
{
    // Each input is built from std::strerror at run time, so the expected match holds whatever
    // wording the C library gives.
    const struct {
        QString given;
        const char* shown;
    } cases[] = {
        {QString::fromLocal8Bit(std::strerror(EACCES)), "ingen tilgang"},
        {QString::fromLocal8Bit(std::strerror(EPERM)), "ikke tillatt"},
        {QStringLiteral("Renaming temporary file failed: ") + QString::fromLocal8Bit(std::strerror(EPERM)),
         "Kunne ikke gi den midlertidige filen sitt navn: ikke tillatt"},
        {QString::fromLocal8Bit(std::strerror(ENFILE)), "for mange åpne filer"},
        {QStringLiteral("Error creating output xlsx file. Usually a permissions error."),
         "Kunne ikke lage regnearket (som regel mangler det skrivetilgang)"},
        {QString::fromLocal8Bit(std::strerror(ENOENT)), "finnes ikke"},
        {QStringLiteral("tabellen er skadet"), "tabellen er skadet"},
    };
    // The input is streamed into the failure message so that a failing case names its own text.
    for (const auto& c : cases)
        EXPECT_EQ(norwegianReason(c.given), QString::fromUtf8(c.shown)) << c.given.toStdString();
    EXPECT_EQ(systemReason(ENOSPC), QStringLiteral("disken er full"));
    // EDOM is expected to come back exactly as std::strerror words it.
    EXPECT_EQ(systemReason(EDOM), QString::fromLocal8Bit(std::strerror(EDOM))) << "no text of its own";
}

} // namespace
