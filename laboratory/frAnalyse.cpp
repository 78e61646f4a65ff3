#include "frAnalyse.h"

#include "DBMaskEdit.h"
#include "SeriesCodeTexts.h"
#include "SeriesCompleteness.h"

#include "core/zvDmLookup.h"

#include "framework/VxDbLookUp.h"
#include "labtext/LabResult.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

TfrAnalyse::TfrAnalyse(int tag, zv::db::DataSource* source, QWidget* parent) : QFrame(parent), tag_(tag)
{
    setObjectName(QStringLiteral("pnlAN") + QString::number(tag));
    setFixedHeight(29);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);

    auto* codeHolder = new QWidget(this);
    codeHolder->setFixedWidth(72);
    edAnalyse = new TVxDbLookUp(codeHolder);
    edAnalyse->setObjectName(QStringLiteral("edAnalyse"));
    edAnalyse->setGeometry(0, 1, 70, 24);
    edAnalyse->ExtraBtnShow = false;
    if (dmLookup) {
        edAnalyse->FindTable = dmLookup->tKoder;
        edAnalyse->FindPrefix = QStringLiteral("E");
        edAnalyse->FindPrefixField = QStringLiteral("T");
        edAnalyse->FindResultKey = QStringLiteral("KODE");
        edAnalyse->FindEvalString = QStringLiteral("TEKST");
    }
    edAnalyse->setToolTip(QStringLiteral("Søk analyse..."));
    edAnalyse->Bind(source, AnalysisFieldName(tag - kFirstAnalysisField));
    // The row shows the analysis' text and unit itself.
    if (QLabel* own = edAnalyse->FindLabel())
        own->hide();
    layout->addWidget(codeHolder);

    lblAnalyse = new QLabel(this);
    lblAnalyse->setTextFormat(Qt::PlainText);
    lblAnalyse->setObjectName(QStringLiteral("lblAnalyse"));
    QFont bold = lblAnalyse->font();
    bold.setBold(true);
    lblAnalyse->setFont(bold);
    lblAnalyse->setFixedWidth(260);
    lblAnalyse->setCursor(Qt::PointingHandCursor);
    lblAnalyse->installEventFilter(this);
    layout->addWidget(lblAnalyse);

    edSvar = new TDBMaskEdit(this);
    edSvar->setObjectName(QStringLiteral("edSvar"));
    edSvar->setFont(bold);
    edSvar->setFixedWidth(80);
    edSvar->Bind(source, AnswerFieldName(tag - kFirstAnalysisField));
    edSvar->installEventFilter(this);
    edAnalyse->installEventFilter(this);
    layout->addWidget(edSvar);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    Image1->hide();
    layout->addWidget(Image1);

    lblInfo = new QLabel(this);
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFont(bold);
    lblInfo->setStyleSheet(QStringLiteral("color: blue;"));
    lblInfo->installEventFilter(this);
    layout->addWidget(lblInfo, 1);

    connect(edAnalyse, &QLineEdit::textChanged, this, [this] { AnalysisChanged(); });
    connect(edSvar, &QLineEdit::textChanged, this, [this] { AnswerChanged(); });
    AnalysisChanged();
}

QString TfrAnalyse::InfoText() const
{
    return lblInfo->text();
}

bool TfrAnalyse::WarningShown() const
{
    return !Image1->isHidden();
}

QString TfrAnalyse::AnalysisText() const
{
    return lblAnalyse->text();
}

void TfrAnalyse::AnalysisChanged()
{
    const TAnalysisInfo info = AnalysisInfo(edAnalyse->text());
    edSvar->SetFormat(info.Found ? info.Format : QString());
    lblAnalyse->setText(info.Found ? (info.Text + QLatin1Char(' ') + info.Unit).trimmed() : QString());
    detection_ = info.Found ? info.Detection : QString();
    AnswerChanged();
}

// The meaning of the answer, or the warning that it lies below the
// analysis' detection limit (a limit that is not a number counts as 0).
void TfrAnalyse::AnswerChanged()
{
    Image1->hide();
    const QString answer = edSvar->AnswerFormat().Stored(edSvar->text()).value_or(edSvar->text());
    lblInfo->setText(FormatLabResult(answer, false).trimmed());
    const double limit = LabNumber(detection_).value_or(0.0);
    const std::optional<double> value = LabAnswerNumber(answer);
    if (limit > 0 && value && *value < limit) {
        Image1->show();
        lblInfo->setText(QStringLiteral("Under deteksjonsgrensen ") + detection_.trimmed());
    }
}

void TfrAnalyse::SetCurrent(bool on)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, on ? QPalette().color(QPalette::ToolTipBase) : QPalette().color(QPalette::Window));
    setPalette(p);
    if (on && Entered)
        Entered(tag_);
}

bool TfrAnalyse::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == edSvar || watched == edAnalyse)
            SetCurrent(true);
        break;
    case QEvent::FocusOut:
        // The focus has moved already: the row stays current while it is in the row.
        if ((watched == edSvar || watched == edAnalyse)
            && !(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
            SetCurrent(false);
        break;
    case QEvent::KeyPress:
        if (watched == edSvar) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down
                          || (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)))) {
                if (FocusAnswer)
                    FocusAnswer(tag_ + 1);
                return true;
            }
            if (plain && key->key() == Qt::Key_Up) {
                if (FocusAnswer)
                    FocusAnswer(tag_ - 1);
                return true;
            }
            if (key->key() == Qt::Key_Backtab) {
                edAnalyse->setFocus(Qt::BacktabFocusReason);
                return true;
            }
        }
        break;
    case QEvent::Enter:
        if (watched == lblAnalyse) {
            QFont f = lblAnalyse->font();
            f.setUnderline(true);
            lblAnalyse->setFont(f);
            lblAnalyse->setStyleSheet(QStringLiteral("color: blue;"));
        }
        break;
    case QEvent::Leave:
        if (watched == lblAnalyse) {
            QFont f = lblAnalyse->font();
            f.setUnderline(false);
            lblAnalyse->setFont(f);
            lblAnalyse->setStyleSheet(QString());
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == lblAnalyse && !edAnalyse->text().trimmed().isEmpty())
            ShowRecord(QStringLiteral("Analyser"), edAnalyse->text().trimmed(), QStringLiteral("NMK50"));
        else if (watched == lblInfo)
            edSvar->setFocus(Qt::MouseFocusReason);
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TfrAnalyse::mousePressEvent(QMouseEvent* event)
{
    edSvar->setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}
