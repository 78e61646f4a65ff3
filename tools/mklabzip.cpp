// mklabzip: writes a laboratory exchange file from the laboratory series of a
// data folder, the zip a laboratory running the same system delivers as
// ZOR_DATA.*: to try the import by hand (put it in the folder of the setting
// LABDAT, or open it from the sample list) and for the tests of the import.
//
//   mklabzip <dataområde> <zipfil> [--lab <id>] [--serie <åå/nnnn>]...
//   mklabzip --help
#include "LabExchangeWriter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

const char* const kUsage =
    "bruk: mklabzip <dataområde> <zipfil> [--lab <id>] [--serie <åå/nnnn>]...\n"
    "\n"
    "Lager en importfil for labdata (ZOR_DATA.*) av labseriene i <dataområde>:\n"
    "laboratoriets id, seriene med prøvene og svarene, material- og analysekodene,\n"
    "adressatene seriene gjelder og prøvestedene deres.\n"
    "\n"
    "  --lab <id>      laboratoriets id (standard: innstillingen IDENT i dataområdet)\n"
    "  --serie <s>     bare denne serien, f.eks. 26/ 108 (kan gjentas; standard: alle)\n"
    "  --help          viser denne teksten\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    labzip::TOptions options;
    QStringList paths;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--lab") && i + 1 < args.size()) {
            options.labId = args.at(++i);
        } else if (a == QLatin1String("--serie") && i + 1 < args.size()) {
            options.series << args.at(++i);
        } else if (a.startsWith(QLatin1Char('-'))) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            paths << a;
        }
    }
    if (paths.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        const labzip::TWritten w =
            labzip::WriteExchangeFile(QFileInfo(paths[0]).absoluteFilePath(), QFileInfo(paths[1]).absoluteFilePath(),
                                      options);
        std::printf("%s: laboratorium %s, %d serier, %d prøverader\n", qUtf8Printable(paths[1]),
                    qUtf8Printable(w.labId), w.series, w.samples);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mklabzip: %s\n", e.what());
        return 1;
    }
    return 0;
}
