// The rules of the small code tables as pure functions: the zones of a
// geographic place, the four-digit numbers of postcodes and municipalities,
// the numbering of text macros, the captions of the archive class codes and
// the categories that follow from an addressee's type of business.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The drop-down of "Tilhører sone:": the texts shown and the values stored
// (an empty first item stores an empty zone).
QStringList GeoZoneItems();
QStringList GeoZoneValues();

// Exactly four characters, each a digit.
bool IsFourDigits(const QString& text);

// "Lagre" of a postcode: a four-character postcode and municipality number
// (trimmed) and a place name.
bool PostcodeComplete(const QString& postnr, const QString& kommunenr, const QString& poststed);
// "Lagre" of a municipality: a four-digit number and a name.
bool MunicipalityComplete(const QString& kommunenr, const QString& kommune);

// The code of the next text macro after the last one on file ("M" and one
// character): "M0" for the first, else the character that follows the last
// one's second character ("M9" is followed by "M:").
QString NextMacroCode(const QString& lastMacroCode);

// The caption of the archive class-code window for a kind letter, and the
// width of its code.
QString ClassCodeCaption(const QString& kind);
int ClassCodeWidth(const QString& kind);

// KATEGORIER that the category update writes for an addressee's INSPSTED;
// nothing for an empty INSPSTED (the addressee keeps its categories).
std::optional<QString> CategoriesForInspSted(const QString& inspsted);

// The values an analysis code keeps packed in PLSU and DIVERSE, each with
// the caption the analysis window shows it under, in the window's order.
struct TPackedValue {
    QString Caption;
    QString Value;
};
QList<TPackedValue> AnalysisPackedValues(const QString& plsu, const QString& diverse);
