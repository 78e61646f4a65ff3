// TfrmEdtKontaktpers ("Kontaktperson"): the record window of a contact
// person of an addressee, over TdmEdtKontaktpers. The e-mail link is live
// while the address holds an "@".
#pragma once

#include "framework/uFrmEdit.h"

class QLineEdit;
class QPlainTextEdit;
class TdmEdtKontaktpers;
class TVxDbLookUp;
class TVxWWW;

class TfrmEdtKontaktpers : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtKontaktpers(QWidget* owner = nullptr);

    static constexpr int kHelpContext = 2031;

    QString CaptionText() override;

private:
    void CreateControls();
    void ShowMailLink();

    TdmEdtKontaktpers* module_ = nullptr;
    TVxDbLookUp* vxRekv = nullptr;
    QLineEdit* dbeEpost = nullptr;
    TVxWWW* wwwEpost = nullptr;
};
