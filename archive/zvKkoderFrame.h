// TKKoderFrame: the K-codes of a card or a case in one group "K-Koder":
// common class ("Fellesklasse", KFELLES, code kind "a"), subject class
// ("Fagklasse", KFAG, "b") and additional class ("Tilleggsklasse",
// KTILLEGG, "c"), each a lookup edit over the code table with "Rediger".
// It shows only where the office files by K-codes (setting KKODER).
#pragma once

#include <QGroupBox>

class TVxDbLookUp;

namespace zv::db {
class DataSource;
}

class TKKoderFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit TKKoderFrame(QWidget* parent = nullptr);

    // Binds the edits to `source` and shows the frame when the office files
    // by K-codes.
    void Setup(zv::db::DataSource* source);
    bool InUse() const { return inUse_; }

    TVxDbLookUp* Kode1 = nullptr;
    TVxDbLookUp* Kode2 = nullptr;
    TVxDbLookUp* Kode3 = nullptr;

private:
    bool inUse_ = false;
};
