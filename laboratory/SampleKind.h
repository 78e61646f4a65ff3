// The record kind of an inspection sample (NMK24 TYPE) and the rule by which
// the sample windows take it from their owner: a list window copies its
// owner's dynamic property "Tag" (an int) when it is created, a record window
// after its base set-up, and a data module reads its owner window's. Kind 0
// or 1 shows every sample; kinds 2 to 5 show only the samples of that kind
// and stamp it on every new one.
#pragma once

#include <QString>

class QObject;

enum TSampleKind : int {
    skAll = 0,
    skOppdrag = 1,
    skTilsyn = 2,
    skMhv = 3,
    skImport = 4,
    skKjott = 5,
};

// The "Tag" property of a component; 0 when it has none.
int ComponentTag(const QObject* component);
void SetComponentTag(QObject* component, int tag);

// The record kind a sample window or module owned by `owner` works with.
inline int SampleKindOf(const QObject* owner)
{
    return ComponentTag(owner);
}
// Whether a kind restricts the samples to itself and stamps new ones.
inline bool KindRestricts(int kind)
{
    return kind > skOppdrag && kind <= skKjott;
}
// The table query of a restricting kind: TYPE="3"; empty for the others.
QString KindQuery(int kind);

// "Oppdrag", "Tilsyn", "MHV", "Import", "Kjøttkontroll" for TYPE "1" to "5",
// "Ikke definert" for any other value.
QString SampleKindText(const QString& type);

// The assessment (V1 to V5, VEDTAK) belongs to samples of TYPE "2", "4"
// and "5".
bool TypeHasAssessment(const QString& type);

// The shared setting that names the customer addressee of a kind ("LABKUN",
// "MHVKUN", "IMPKUN", "KJKKUN" for 2 to 5); empty for any other kind.
QString CustomerSettingOfKind(int kind);
