#include "LabImportWindows.h"

#include "zvTilordne.h"
#include "zvTilordneTabell.h"

#include "framework/uGauge.h"
#include "framework/zvPrintWin.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

TLabImportWindows::TLabImportWindows(QWidget* owner) : owner_(owner) {}

TLabImportWindows::~TLabImportWindows()
{
    delete gauge_;
}

TLabImportQuestions::TChoice TLabImportWindows::ChooseAddressee(const TLabAddressee& lab,
                                                                const QList<TSampleLine>& samples)
{
    TfrmTilordne dialog(owner_);
    dialog.ShowLabAddressee(lab, samples);
    const auto answer = TAnswer(dialog.exec());
    return {answer, answer == TAnswer::Tie ? dialog.ChosenVirid() : QString()};
}

TLabImportQuestions::TChoice TLabImportWindows::ChooseCode(const TLabCode& code)
{
    TfrmTilordneTabell dialog(code.T, owner_);
    dialog.ShowLabCode(code);
    const auto answer = TAnswer(dialog.exec());
    return {answer, answer == TAnswer::Tie ? dialog.ChosenTabId() : QString()};
}

void TLabImportWindows::BeginProgress(const QString& caption, int total)
{
    if (!gauge_) {
        gauge_ = new TfrmGauge(owner_);
        gauge_->bCancel->show();
        gauge_->move(gauge_->pos() - QPoint(0, 50));
    }
    gauge_->Cancelled = false;
    gauge_->setWindowTitle(caption);
    gauge_->Label1->setText(caption);
    gauge_->SetPercent(0);
    total_ = total;
    done_ = 0;
    gauge_->show();
    QApplication::processEvents();
}

void TLabImportWindows::Step(const QString& text)
{
    if (!gauge_)
        return;
    ++done_;
    gauge_->Label1->setText(text);
    gauge_->Label1->adjustSize();
    if (total_ > 0)
        gauge_->SetPercent(int(qint64(done_) * 100 / total_));
}

bool TLabImportWindows::Cancelled()
{
    QApplication::processEvents();
    return gauge_ && gauge_->Cancelled;
}

void TLabImportWindows::EndProgress()
{
    if (gauge_)
        gauge_->hide();
}

void TLabImportWindows::ShowMessages(const QList<QPair<QString, QString>>& rows)
{
    PrintWinLine(QStringLiteral("%"), QStringLiteral("Meldinger mottatt under import!"));
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Kontroller følgende data:"));
    for (const auto& [label, text] : rows)
        PrintWinLine(label, text);
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}
