// TLabImportWindows: the laboratory import's questions put to the user in
// windows: the mapping dialogs (TfrmTilordne, TfrmTilordneTabell), the
// progress window with its "Avbryt", shown 50 pixels above its usual place,
// and the message page "Meldinger mottatt under import!" of the record
// printout, opened for the user.
#pragma once

#include "LabImportQuestions.h"

#include <QPointer>

class QWidget;
class TfrmGauge;

class TLabImportWindows : public TLabImportQuestions {
public:
    explicit TLabImportWindows(QWidget* owner);
    ~TLabImportWindows() override;

    TChoice ChooseAddressee(const TLabAddressee& lab, const QList<TSampleLine>& samples) override;
    TChoice ChooseCode(const TLabCode& code) override;
    void BeginProgress(const QString& caption, int total) override;
    void Step(const QString& text) override;
    bool Cancelled() override;
    void EndProgress() override;
    void ShowMessages(const QList<QPair<QString, QString>>& rows) override;

private:
    QPointer<QWidget> owner_;
    TfrmGauge* gauge_ = nullptr;
    int total_ = 0;
    int done_ = 0;
};
