// TLabImportQuestions: what the laboratory import asks of the user while it
// runs, apart from the plain messages and yes/no questions, which go through
// the dialog service. The import module has no window: the sample list and
// the main window hand it TLabImportWindows (the mapping dialogs, the
// progress window with its "Avbryt", the message page); tests hand it a
// script.
#pragma once

#include "LabExchange.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TLabImportQuestions {
public:
    // How a mapping dialog was closed: tie to the chosen record ("&Tilordne",
    // a double click or Enter), stop the whole import ("&Avbryt og lukk", or
    // the window's frame), leave this record untied ("&Hopp over"), or add
    // the laboratory's code as a new code of ours ("Importer posten").
    enum class TAnswer { Tie = 1, Stop = 2, Skip = 3, ImportRecord = 8 };

    struct TChoice {
        TAnswer Answer = TAnswer::Stop;
        QString Key;   // the chosen addressee's VIRID, or code's TABID, as stored; empty when none was chosen
    };

    // A sample of the exchange file as the addressee dialog lists it.
    struct TSampleLine {
        QDate Taken;
        QString Material;   // the material's text and the sample's reference
    };

    virtual ~TLabImportQuestions() = default;

    // The addressee of ours a laboratory addressee is tied to; `samples` are
    // its samples in the exchange file (none: it is only a customer).
    virtual TChoice ChooseAddressee(const TLabAddressee& lab, const QList<TSampleLine>& samples) = 0;
    // The code of ours (of the code's kind) a laboratory code is tied to.
    virtual TChoice ChooseCode(const TLabCode& code) = 0;

    // The progress window: a pass of `total` steps under `caption`, one step
    // at a time with its text; Cancelled() lets the user's "Avbryt" in (and
    // the window's events through) between steps.
    virtual void BeginProgress(const QString& caption, int total) = 0;
    virtual void Step(const QString& text) = 0;
    virtual bool Cancelled() = 0;
    virtual void EndProgress() = 0;

    // The message page of a run that left messages: (label, text) per line.
    virtual void ShowMessages(const QList<QPair<QString, QString>>& rows) = 0;
};
