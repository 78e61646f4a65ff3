// TdmBrwKopier: the copy list's module: each copy recipient of a card with
// the addressee's code, name and visiting address beside it, read from the
// addressee register by the internal id (empty when the addressee is gone).
#pragma once

#include "zvdmEdtKopier.h"

#include <QStringList>

// What the copy list shows of one addressee.
struct TCopyRecipient {
    QString Rekv;
    QString Navn;
    QString Adresse;
};
// ADR2, a blank and the post line (POSTNR, a blank and the post place; the
// post line is empty when the postcode is unknown).
QString CopyAddress(const QString& adr2, const QString& postnr, const QString& poststed, bool postcodeKnown);

class TdmBrwKopier : public TdmEdtKopier {
    Q_OBJECT
public:
    explicit TdmBrwKopier(QObject* owner = nullptr);

    static QStringList Columns();
    // The addressee of internal id `virid`; empty when none has it.
    static TCopyRecipient RecipientOf(const QString& virid);
};
