// The archive's one reading of the shared setting KKODER: whether cards and
// cases are filed by the K-codes (common, subject and additional class) or by
// one archive key. A missing or blank setting means K-codes, as on the card,
// in the lists, the case window and the inspection documents' archive dialog.
#pragma once

#include <QString>

// True when the setting text (TEKST of "*KKODER") chooses K-codes: blank or
// beginning with "J".
bool KCodesChosen(const QString& setting);
// The setting as the lookup module holds it now; K-codes without a lookup module.
bool UsesKCodes();
