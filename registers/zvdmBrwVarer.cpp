#include "zvdmBrwVarer.h"

#include "MhvListFields.h"

namespace {

constexpr TListField kFields[] = {
    {"KONTO", "KONTO"}, {"BESKR", "BESKR", 30}, {"ANTALL", "ANTALL"}, {"MVA", "MVA"},
    {"SUM", "NETTO"},   {"ENDSUM", "BRUTO"},    {"VNR", ""},          {"FID", ""},
    {"BELOP", ""},      {"RABATT", ""},         {"BMVA", ""},
};

} // namespace

TdmbrwVarer::TdmbrwVarer(QObject* owner) : TdmEdtVarer(owner)
{
    setObjectName(QStringLiteral("dmBrwVarer"));
    DeclareListFields(*tNmkVarer, kFields);
    tNmkVarer->field(QStringLiteral("FakNr")).setVisible(false);
    // The list shows one invoice's lines, in the order of their invoice
    // (the order the invoice's link takes); it offers no choices of
    // articles or accounts.
    tNmkVarer->setIndexName(QStringLiteral("FID"));
    tNMKVARL->setTag(kTagNotOpened);
    TKonto->setTag(kTagNotOpened);
}
