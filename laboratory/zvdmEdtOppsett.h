// TdmEdtOppsett: the data module of the analysis set-up picker: the names of
// the set-ups (code table kind "J") and the set-ups themselves (kind "G":
// the analysis codes of a set-up for a trade, a trade group or every trade),
// with the analysis codes (kind "E") they name.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <QList>

// An analysis a set-up offers: its code, name, unit and record id.
struct TSetupAnalysis {
    QString Code;
    QString Text;
    QString Unit;
    QString TabId;
};

// A set-up name: its code and text.
struct TSetupNameRow {
    QString Code;
    QString Text;
};

class TdmEdtOppsett : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtOppsett(QObject* owner = nullptr);

    zv::db::TableDataSet* tNavn = nullptr;     // NMK50 by T+KODE: the set-up names
    zv::db::TableDataSet* tOppsett = nullptr;  // NMK50 by T+KODE: the set-ups and analysis codes

    // The text of the trade "B" + code; empty when there is none.
    QString TradeText(const QString& tradeCode);
    // Every set-up name, in code order.
    QList<TSetupNameRow> SetupNames();
    // The analyses of set-up `setupCode` for the trade: the first set-up
    // found for the trade, its group or every trade; of its codes (up to the
    // first empty slot) those that have an analysis record; `missing` gets
    // the codes that have none. Empty when no set-up is found.
    QList<TSetupAnalysis> SetupAnalyses(const QString& tradeCode, const QString& setupCode,
                                        QStringList* missing = nullptr);
};
