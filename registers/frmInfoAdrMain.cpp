#include "frmInfoAdrMain.h"

#include "framework/VxWWW.h"

#include <QFormLayout>
#include <QLabel>

TfrmInfoAdrMain::TfrmInfoAdrMain(QWidget* parent) : TfrmInfoWin(parent)
{
    setObjectName(QStringLiteral("frmInfoAdrMain"));
    setWindowTitle(QStringLiteral("Adressater"));
    auto* form = new QFormLayout(PnlInfo);
    form->setContentsMargins(8, 6, 8, 6);
    form->setVerticalSpacing(2);
    lblNavn = AddRow(QStringLiteral("Navn:"), "lblNavn");
    lblRekv = AddRow(QStringLiteral("Rekv:"), "lblRekv");
    lblTelefon = AddRow(QStringLiteral("Telefon:"), "lblTelefon");
    lblSaksbeh = AddRow(QStringLiteral("Saksbeh.:"), "lblSaksbeh");
    lblStatus = AddRow(QStringLiteral("Status:"), "lblStatus");
    lblPer = AddRow(QStringLiteral("Per:"), "lblPer");
    lblGodkjTil = AddRow(QStringLiteral("Godkjent til:"), "lblGodkjTil");
    wwwEpost = new TVxWWW(PnlInfo);
    wwwEpost->setObjectName(QStringLiteral("wwwEpost"));
    form->addRow(wwwEpost);
    lblId = new QLabel(PnlInfo);
    lblId->setObjectName(QStringLiteral("lblId"));
    lblId->setEnabled(false);
    lblId->setTextFormat(Qt::PlainText);
    form->addRow(lblId);
}

QLabel* TfrmInfoAdrMain::AddRow(const QString& caption, const char* name)
{
    auto* value = new QLabel(PnlInfo);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setTextFormat(Qt::PlainText);
    static_cast<QFormLayout*>(PnlInfo->layout())->addRow(caption, value);
    return value;
}

void TfrmInfoAdrMain::ShowInfo(const TAdrInfo& info)
{
    lblRekv->setText(info.Rekv);
    lblSaksbeh->setText(info.Saksbeh);
    lblNavn->setText(info.Navn);
    lblTelefon->setText(info.Telefon);
    lblStatus->setText(info.Status);
    lblPer->setText(info.Per);
    lblGodkjTil->setText(info.GodkjTil);
    // The labels lie on the panel's white (Base) background and draw their
    // text in its Text colour: the date takes its colour there.
    QPalette p = lblGodkjTil->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) p.setColor(role, info.GodkjTilColor);
    lblGodkjTil->setPalette(p);
    lblId->setText(info.IdText);
    wwwEpost->setAdress(info.Epost);
    wwwEpost->setText(info.Epost.isEmpty() ? QString() : QStringLiteral("Send epost: ") + info.Epost);
}

QString TfrmInfoAdrMain::ValueText(const QString& caption) const
{
    const std::pair<const char*, const QLabel*> labels[] = {
        {"Navn:", lblNavn},     {"Rekv:", lblRekv}, {"Telefon:", lblTelefon},        {"Saksbeh.:", lblSaksbeh},
        {"Status:", lblStatus}, {"Per:", lblPer},   {"Godkjent til:", lblGodkjTil}, {"Id", lblId},
        {"Epost", wwwEpost},
    };
    for (const auto& [name, label] : labels)
        if (caption == QLatin1String(name)) return label->text();
    return {};
}
