/*
 * Answers the analysis set-up picker from two cursors on the code table NMK50, both sought by kind
 * letter plus padded code. tNavn walks the set-up names, and tOppsett is sought for trades,
 * set-ups and analysis codes. Each query moves its cursor's current record and reads the fields
 * right away.
 */
#include "zvdmEdtOppsett.h"

#include "AnalysisSetups.h"
#include "LabListFields.h"

#include "core/uGlobals.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"

TdmEdtOppsett::TdmEdtOppsett(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtOppsett"));
    tNavn = AddTable(QStringLiteral("tNavn"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tOppsett = AddTable(QStringLiteral("tOppsett"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
}

QString TdmEdtOppsett::TradeText(const QString& tradeCode)
{
    // The key is the kind letter and the code padded to six, so trade "12" is sought as "B12"
    // followed by four spaces.
    if (tradeCode.trimmed().isEmpty() || !tOppsett->findKey(QStringLiteral("B") + PadRight(tradeCode.trimmed(), 6), true))
        return {};
    return FieldText(*tOppsett, "TEKST").trimmed();
}

QList<TSetupNameRow> TdmEdtOppsett::SetupNames()
{
    QList<TSetupNameRow> names;
    // The scope on the key's first character keeps the walk to kind "J" records. Clearing it
    // afterwards leaves tNavn unscoped for the next caller.
    tNavn->setScope(QStringLiteral("J"), QStringLiteral("J"));
    for (tNavn->first(); !tNavn->eof(); tNavn->next())
        names << TSetupNameRow{FieldText(*tNavn, "KODE").trimmed(), FieldText(*tNavn, "TEKST").trimmed()};
    tNavn->clearScope();
    return names;
}

QList<TSetupAnalysis> TdmEdtOppsett::SetupAnalyses(const QString& tradeCode, const QString& setupCode,
                                                   QStringList* missing)
{
    QList<TSetupAnalysis> analyses;
    if (setupCode.trimmed().isEmpty())
        return analyses;
    QStringList codes;
    bool found = false;
    // The parts are tried in the order SetupTradeParts gives them, and the first part with a
    // set-up record decides the codes.
    for (const QString& part : SetupTradeParts(tradeCode)) {
        if (tOppsett->findKey(SetupKey(part, setupCode), true)) {
            codes = TAnalysisSetup(FieldText(*tOppsett, "TEKST"), FieldText(*tOppsett, "PLSU")).AnalysisCodes();
            found = true;
            break;
        }
    }
    if (!found)
        return analyses;
    // The codes are copied out before this loop because seeking each analysis record moves
    // tOppsett off the set-up record.
    for (const QString& code : codes) {
        if (!tOppsett->findKey(QStringLiteral("E") + PadRight(code, 6), true)) {
            if (missing)
                *missing << code;
            continue;
        }
        analyses << TSetupAnalysis{code, FieldText(*tOppsett, "TEKST").trimmed(),
                                   TAnalysisCode(FieldText(*tOppsett, "PLSU"), QString()).Unit().trimmed(),
                                   FieldText(*tOppsett, "TABID")};
    }
    return analyses;
}
