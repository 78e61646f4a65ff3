// zvreport: prints a named report or a reply letter through the printing
// libraries, exactly as the program calls them, for tests and support.
//
//   zvreport FOLDER NAME [PARAM] (--pdf FILE | --preview | --printer CODE) [--title TEXT]
//   zvreport FOLDER --svarbrev SERIES [--layout NAME] (--pdf FILE | --preview | --printer CODE)
//
// The libraries are loaded from the folder of this program (where the
// program finds them too). Exit code 0 when the output was made.
#include "printing/ZorvPrint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include <cstdio>
#include <memory>

namespace {

void fail(const QString& text)
{
    std::fprintf(stderr, "zvreport: %s\n", qUtf8Printable(text));
}

void message(const char* text, void*)
{
    std::fprintf(stderr, "zvreport: melding: %s\n", text);
}

QString take(QStringList& args, const QString& option)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0 || at + 1 >= args.size())
        return {};
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    // The preview needs windows; every other output works without a display.
    bool preview = false;
    for (int i = 1; i < argc; ++i)
        preview = preview || QByteArray(argv[i]) == "--preview";
    // Text is laid out with the desktop's fonts, so even a PDF needs a GUI
    // application; without a display it runs offscreen.
    if (!preview && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (preview)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);

    QStringList args = QCoreApplication::arguments().mid(1);
    const QString pdfFile = take(args, QStringLiteral("--pdf"));
    const QString printer = take(args, QStringLiteral("--printer"));
    const QString series = take(args, QStringLiteral("--svarbrev"));
    const QString layout = take(args, QStringLiteral("--layout"));
    QString title = take(args, QStringLiteral("--title"));
    args.removeAll(QStringLiteral("--preview"));
    const int outputs = int(!pdfFile.isEmpty()) + int(preview) + int(!printer.isEmpty());
    if (outputs != 1 || args.isEmpty() || (series.isEmpty() && args.size() < 2) || args.size() > 3) {
        fail(QStringLiteral("bruk: zvreport MAPPE NAVN [PARAM] (--pdf FIL | --preview | --printer KODE) [--title TEKST]\n"
                            "      zvreport MAPPE --svarbrev SERIE [--layout NAVN] (--pdf FIL | --preview | --printer KODE)"));
        return 2;
    }
    int32_t code = preview ? -1 : -2;
    if (!printer.isEmpty()) {
        bool ok = false;
        code = printer.toInt(&ok);
        if (!ok || code < 0) {
            fail(QStringLiteral("skriverkoden må være 0 eller større"));
            return 2;
        }
    }

    const QString folder = QDir(args.at(0)).absolutePath();
    const bool letter = !series.isEmpty();
    QLibrary library(QDir(QCoreApplication::applicationDirPath())
                         .filePath(letter ? QStringLiteral("libZorvSvar.so") : QStringLiteral("libZorvRapp.so")));
    if (!library.load()) {
        fail(library.errorString());
        return 1;
    }
    auto release = reinterpret_cast<ZvReleaseResultFn>(library.resolve("ZvReleaseResult"));
    auto setHandler = reinterpret_cast<ZvSetMessageHandlerFn>(library.resolve("ZvSetMessageHandler"));
    if (!release || !setHandler) {
        fail(QStringLiteral("biblioteket mangler funksjoner"));
        return 1;
    }
    setHandler(&message, nullptr);
    ZvPrintResult result{};
    int rc = 0;
    if (letter) {
        auto run = reinterpret_cast<DoSvarbrevFn>(library.resolve("DoSvarbrev"));
        if (title.isEmpty())
            title = QStringLiteral("Svarbrev");
        rc = run(folder.toUtf8().constData(),
                 (layout.isEmpty() ? QStringLiteral("SvarbrevI") : layout).toUtf8().constData(),
                 series.toUtf8().constData(), title.toUtf8().constData(), code, &result);
    } else {
        auto run = reinterpret_cast<DoReportFn>(library.resolve("DoReport"));
        if (title.isEmpty())
            title = args.at(1);
        rc = run(folder.toUtf8().constData(), args.at(1).toUtf8().constData(),
                 args.value(2).toUtf8().constData(), title.toUtf8().constData(), code, &result);
    }
    if (rc != 0) {
        fail(QString::fromUtf8(result.error ? result.error : "ukjent feil"));
        release(&result);
        return 1;
    }
    if (!pdfFile.isEmpty()) {
        QFile out(pdfFile);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(result.pdf), qint64(result.pdfSize)) != qint64(result.pdfSize)) {
            fail(QStringLiteral("kunne ikke skrive ") + pdfFile);
            release(&result);
            return 1;
        }
    }
    release(&result);
    return 0;
}
