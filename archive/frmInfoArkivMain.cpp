#include "frmInfoArkivMain.h"

#include "zvdmBrwArkiv.h"

#include "core/ArchiveCodes.h"
#include "core/FieldText.h"
#include "core/zvDmLookup.h"

#include "db/DataSet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

// Reads the current card into display texts; a closed or empty dataset gives every text empty. The
// addressee, case officer and company archive names are looked up only when the lookup module
// exists, and are empty otherwise.
TArkivInfo ArkivInfoOf(const zv::db::DataSet& card)
{
    TArkivInfo info;
    if (!card.active() || card.isEmpty())
        return info;
    // Parsing as a number drops leading zeros: JRNLNR " 0012" with AAR "26" gives "12/26"; a
    // number that does not parse becomes 0.
    info.Jrn = QString::number(ShownText(card, "JRNLNR").trimmed().toInt()) + QLatin1Char('/') + ShownText(card, "AAR");
    info.Sak = TdmBrwArkiv::SakText(ShownText(card, "SAKAAR"), ShownText(card, "SAKNR"), ShownText(card, "DOK"));
    info.Rekv = ShownText(card, "REKV").trimmed();
    info.Overskrift = ShownText(card, "OVERSKRIFT").trimmed();
    info.Type = DecodePair(ShownText(card, "INNUT"), ArchiveDocKinds());
    QDate frist;
    if (const zv::db::Field* f = card.findField(QStringLiteral("FRIST")))
        frist = f->asDate();
    // A valid FRIST comes first, as in "05.03.2026 " followed by the status in words; without a
    // date only the status text is shown.
    info.Status = (frist.isValid() ? frist.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') : QString())
                  + DecodePair(ShownText(card, "STATUS"), ArchiveStatuses());
    if (dmLookup) {
        AdrName(info.Rekv, false, info.Adr);
        dmLookup->GetSaksbehNavn(ShownText(card, "SAKSBEH").trimmed(), info.Saksbeh);
        AdrTradeName(ShownText(card, "ARKSTED").trimmed(), false, info.Bedrift);
    }
    return info;
}

TfrmInfoArkivMain::TfrmInfoArkivMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoArkivMain"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    // The left column of details takes one part of the width and the right column two.
    columns->addLayout(left, 1);
    columns->addLayout(right, 2);
    auto label = [this](QFormLayout* form, const char* name, const char* caption) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The card's own texts, shown as written even when they look like markup.
        l->setTextFormat(Qt::PlainText);
        form->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    lblJrn = label(left, "lblJrn", "Jrnlnr:");
    lblSak = label(left, "lblSak", "Sak:");
    lblType = label(left, "lblType", "Type:");
    lblStatus = label(left, "lblStatus", "Status:");
    lblRekv = label(right, "lblRekv", "Til/fra:");
    // Added without a caption so the addressee's name stands directly under the addressee code.
    lblAdr = new QLabel(this);
    lblAdr->setObjectName(QStringLiteral("lblAdr"));
    lblAdr->setTextFormat(Qt::PlainText);
    right->addRow(QString(), lblAdr);
    lblSaksbeh = label(right, "lblSaksbeh", "Saksbehandler:");
    lblBedrift = label(right, "lblBedrift", "Bedriftsarkiv:");
    lblOverskrift = label(right, "lblOverskrift", "Overskrift:");
    QFont bold = lblJrn->font();
    bold.setBold(true);
    for (QLabel* l : {lblJrn, lblOverskrift})
        l->setFont(bold);
}

void TfrmInfoArkivMain::Show(const TArkivInfo& info)
{
    lblJrn->setText(info.Jrn);
    lblSak->setText(info.Sak);
    lblRekv->setText(info.Rekv);
    lblAdr->setText(info.Adr);
    lblSaksbeh->setText(info.Saksbeh);
    lblBedrift->setText(info.Bedrift);
    lblOverskrift->setText(info.Overskrift);
    lblType->setText(info.Type);
    lblStatus->setText(info.Status);
}

QString TfrmInfoArkivMain::Text(const QString& caption) const
{
    for (auto* form : findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* labelItem = form->itemAt(row, QFormLayout::LabelRole);
            auto* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            auto* l = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
            auto* f = fieldItem ? qobject_cast<QLabel*>(fieldItem->widget()) : nullptr;
            // The caption has to match exactly, colon included; a caption not found gives an empty
            // text.
            if (l && f && l->text() == caption)
                return f->text();
        }
    }
    return {};
}
