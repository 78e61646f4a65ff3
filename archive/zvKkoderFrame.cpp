#include "zvKkoderFrame.h"

#include "ArchiveLookups.h"
#include "ArchiveSettings.h"

#include "framework/VxDbLookUp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

TKKoderFrame::TKKoderFrame(QWidget* parent) : QGroupBox(QStringLiteral("K-Koder"), parent)
{
    setObjectName(QStringLiteral("KKoderFrame"));
    auto* form = new QFormLayout(this);
    struct TRow {
        TVxDbLookUp** edit;
        const char* name;
        const char* caption;
    };
    const TRow rows[] = {{&Kode1, "Kode1", "Fellesklasse"}, {&Kode2, "Kode2", "Fagklasse"},
                         {&Kode3, "Kode3", "Tilleggsklasse"}};
    for (const TRow& r : rows) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* edit = new TVxDbLookUp(row);
        edit->setObjectName(QString::fromLatin1(r.name));
        edit->setMaximumWidth(90);
        line->addWidget(edit);
        line->addWidget(edit->FindLabel(), 1);
        form->addRow(QString::fromUtf8(r.caption), row);
        *r.edit = edit;
    }
}

void TKKoderFrame::Setup(zv::db::DataSource* source)
{
    inUse_ = UsesKCodes();
    setVisible(inUse_);
    setEnabled(inUse_);
    if (!inUse_)
        return;
    const struct {
        TVxDbLookUp* edit;
        const char* field;
        const char* kind;
    } bindings[] = {{Kode1, "KFELLES", "a"}, {Kode2, "KFAG", "b"}, {Kode3, "KTILLEGG", "c"}};
    for (const auto& b : bindings) {
        const QString kind = QString::fromLatin1(b.kind);
        ArchiveLookups::Code(*b.edit, kind, kind + QStringLiteral("Koder"));
        b.edit->Bind(source, QString::fromLatin1(b.field));
    }
}
