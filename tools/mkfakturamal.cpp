// mkfakturamal: writes an example invoice template ("Faktura1.doc") with
// every bookmark the invoice window fills, for a demo installation.
//   mkfakturamal <program folder>/Faktura1.doc
#include "InvoiceTemplate.h"

#include "office/OfficeError.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Bruk: mkfakturamal <fil>   (for eksempel programmappen/Faktura1.doc)\n", stderr);
        return 2;
    }
    try {
        demo::WriteInvoiceTemplate(QString::fromLocal8Bit(argv[1]));
    } catch (const zv::office::OfficeError& e) {
        std::fprintf(stderr, "mkfakturamal: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
