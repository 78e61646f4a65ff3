/*
 * Builds the controls the laboratory windows share, each given an object name and tied to one
 * field of a data source, mostly through a binder made beside it. Combos show a text but store a
 * code or a right-aligned record id. Lookup edits are pointed at tables of dmLookup when it exists
 * and are bound either way.
 */
#include "LabWindowParts.h"

#include "zvTsnLabConst.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/FieldBinder.h"

#include "db/MemDataSet.h"
#include "labtext/LabResult.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

QLineEdit* BoundEdit(zv::db::DataSource* source, const char* name, const QString& field)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    new zv::db::LineEditBinder(e, source, field);
    return e;
}

QWidget* MemoGroup(zv::db::DataSource* source, const QString& title, const QString& field, QPlainTextEdit*& memo)
{
    auto* group = new QGroupBox(title);
    group->setObjectName(QStringLiteral("gbMerknad"));
    auto* layout = new QVBoxLayout(group);
    memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(memo, source, field);
    layout->addWidget(memo);
    return group;
}

QWidget* FixedWidthRow(QWidget* control, int width)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    control->setFixedWidth(width);
    layout->addWidget(control);
    // The stretch takes whatever width is left, so the control keeps `width` at the row's left.
    layout->addStretch();
    return row;
}

namespace {

// Shows the item of the record id the field holds and writes the id of the
// item chosen. Record ids are right-aligned: they are compared as such.
class TRecordIdComboBinder : public zv::db::FieldBinder {
public:
    TRecordIdComboBinder(TVlxComboBox* combo, zv::db::DataSource* source, const QString& field)
        : FieldBinder(combo, source, field), combo_(combo)
    {
        // Writes only on the user's choice. updating() holds writes back while a value is shown,
        // and the index check means an item without a value writes nothing.
        QObject::connect(combo, &QComboBox::activated, this, [this](int i) {
            if (!updating() && i >= 0 && i < combo_->Values().size())
                write(combo_->Values().at(i));
        });
        // Shows the field's current value at once, which needs the combo's values to be set
        // beforehand.
        refresh();
    }

protected:
    void show(const zv::db::Field* f) override
    {
        const QSignalBlocker block(combo_);
        const QString id = f ? f->asString() : QString();
        // A blank id selects no item (-1). Any other id is put in the form RightPos(id, 7) gives,
        // the same form as the values, and an id not among them also leaves no item selected.
        combo_->setCurrentIndex(id.trimmed().isEmpty() ? -1 : int(combo_->Values().indexOf(RightPos(id, 7))));
    }
    void setEditable(bool on) override { combo_->setEnabled(on); }

private:
    TVlxComboBox* combo_;
};

} // namespace

TVlxComboBox* LookupCombo(zv::db::DataSource* source, const char* name, const QString& field,
                          zv::db::MemDataSet* codes, const std::function<QString(const zv::db::MemDataSet&)>& text)
{
    auto* combo = new TVlxComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    QStringList items, values;
    // A null or closed dataset gives an empty combo that is still bound.
    if (codes && codes->active()) {
        for (codes->first(); !codes->eof(); codes->next()) {
            items << text(*codes);
            values << RightPos(codes->field(QStringLiteral("tabid")).asString(), 7);
        }
        // The dataset's cursor is put back on its first row after the walk.
        codes->first();
    }
    combo->addItems(items);
    combo->SetValues(values);
    // Made last, because its constructor refreshes, and that looks the field's id up in the values
    // set just above.
    new TRecordIdComboBinder(combo, source, field);
    return combo;
}

TVxDbLookUp* UserIdLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field)
{
    auto* e = new TVxDbLookUp(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->ExtraBtnShow = false;
    // Without the lookup module the edit has no table to search, but it is still bound to its
    // field.
    if (dmLookup) {
        e->FindTable = dmLookup->tNMK50TabId;
        e->FindResultKey = QStringLiteral("TABID");
        e->FindEvalString = QStringLiteral("TEKST");
        e->FindStartIndex = QStringLiteral("NMK502");
        // Only rows whose T is "I" are looked up, and the field stores their TABID, not their
        // code.
        e->LookupQuery = QStringLiteral("T=\"I\"");
    }
    // Record ids are right-aligned numbers; the user sees and types the
    // initials, which are sought among the users.
    e->OnSearch = [](QString& key) { key = RightPos(key, 7); };
    e->InplaceField = QStringLiteral("KODE");
    e->InplacePrefix = QStringLiteral("I");
    e->InplacePrefixField = QStringLiteral("T");
    e->InplacePrefixIndex = QStringLiteral("NMK50");
    e->SetInplaceShow(true);
    e->Bind(source, field);
    return e;
}

TAssessmentControls AddAssessmentRows(QFormLayout* form, zv::db::DataSource* source)
{
    TAssessmentControls controls;
    QStringList items, values;
    for (const TCodePair& p : AssessmentValues()) {
        values << QString::fromUtf8(p.code);
        items << QString::fromUtf8(p.text);
    }
    // One combo for each entry of kAssessmentFields, named "cb" plus its field and bound to that
    // field; each gets the same items and values built above.
    for (size_t i = 0; i < kAssessmentFields.size(); ++i) {
        auto* combo = new TDBVlxComboBox;
        combo->setObjectName(QStringLiteral("cb") + QString::fromLatin1(kAssessmentFields[i].Field));
        combo->SetItems(items);
        combo->SetValues(values);
        combo->Bind(source, QString::fromLatin1(kAssessmentFields[i].Field));
        form->addRow(QString::fromUtf8(kAssessmentFields[i].Label), combo);
        controls.Combos[i] = combo;
    }
    controls.Decision = new QCheckBox(QString::fromUtf8(kDecisionCaption));
    controls.Decision->setObjectName(QStringLiteral("cbVedtak"));
    new zv::db::CheckBoxBinder(controls.Decision, source, QStringLiteral("VEDTAK"), {QString::fromLatin1(kDecisionMade)},
                               QStringLiteral("N"));
    form->addRow(controls.Decision);
    return controls;
}

TVxDbLookUp* UserCodeLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field)
{
    auto* e = new TVxDbLookUp(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->ExtraBtnShow = false;
    // Unlike UserIdLookUp, this searches tSaksbeh, limited by prefix "I" on field T, and stores
    // the user's KODE.
    if (dmLookup) {
        e->FindTable = dmLookup->tSaksbeh;
        e->FindPrefix = QStringLiteral("I");
        e->FindPrefixField = QStringLiteral("T");
        e->FindResultKey = QStringLiteral("KODE");
        e->FindEvalString = QStringLiteral("TEKST");
        e->FindStartIndex = QStringLiteral("NMK502");
    }
    e->Bind(source, field);
    return e;
}

QWidget* OriginalDataPage(QLabel*& text)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsOriginal"));
    auto* layout = new QVBoxLayout(page);
    text = new QLabel;
    text->setObjectName(QStringLiteral("lblOriginal"));
    // Plain text, so the record's text is shown as typed and never read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(text);
    return page;
}

TDBVlxComboBox* PairCombo(zv::db::DataSource* source, const char* name, const QString& field,
                          std::span<const TCodePair> pairs)
{
    auto* combo = new TDBVlxComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    QStringList items, values;
    for (const TCodePair& p : pairs) {
        values << QString::fromUtf8(p.code);
        items << QString::fromUtf8(p.text);
    }
    combo->SetItems(items);
    combo->SetValues(values);
    // As many visible rows as there are pairs, so the whole list shows when it opens.
    combo->setMaxVisibleItems(int(pairs.size()));
    combo->Bind(source, field);
    return combo;
}

TVxDbLookUp* AddresseeCodeLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field)
{
    auto* e = new TVxDbLookUp(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Without the lookup module there is no table to search; the label click and the button below
    // are set either way.
    if (dmLookup) {
        e->FindTable = dmLookup->tAdr;
        e->FindResultKey = QStringLiteral("REKV");
        e->FindStartIndex = QStringLiteral("NMKADR2");
        e->FindEvalString = QStringLiteral("NAVN#ADRESSE+POSTNR+STED");
    }
    e->ExtraBtnCaption = QStringLiteral("Rediger");
    e->LabelLink = true;
    // The click handler holds a guarded pointer, so a click after the edit is gone does nothing; a
    // blank code opens no record either.
    const QPointer<TVxDbLookUp> edit(e);
    e->OnLabelClick = [edit] {
        if (edit && !edit->text().trimmed().isEmpty())
            ShowRecord(QStringLiteral("Adressat"), edit->text(), QStringLiteral("NMKADR"));
    };
    // The Rediger button gets a copy of the label's handler and does the same.
    e->OnExtraBtnClick = e->OnLabelClick;
    e->setGeometry(0, 2, 90, e->sizeHint().height());
    e->Bind(source, field);
    return e;
}

TVxDbLookUp* CodeTableLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field,
                             const QString& kind, const QString& lookupName)
{
    auto* e = new TVxDbLookUp(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (dmLookup) {
        // An analysis is named with its unit ("Jern µg/l"), as everywhere
        // else an analysis is shown: the analyses' table reads the unit out
        // of the code's settings.
        const bool analysis = kind == QLatin1String("E") && dmLookup->tAnalyser;
        e->FindTable = analysis ? dmLookup->tAnalyser : dmLookup->tKoder;
        e->FindResultKey = QStringLiteral("KODE");
        e->FindEvalString = analysis ? QStringLiteral("TEKST+BENEVNING") : QStringLiteral("TEKST");
        e->FindPrefix = kind;
        e->FindPrefixField = QStringLiteral("T");
        // For every kind, analyses included, the button edits tKoder under `lookupName`, and it
        // checks dmLookup again when clicked.
        e->OnExtraBtnClick = [lookupName] {
            if (dmLookup)
                EditLookupTable(dmLookup->tKoder, lookupName);
        };
    }
    e->ExtraBtnCaption = QStringLiteral("Rediger");
    e->setGeometry(0, 2, 90, e->sizeHint().height());
    e->Bind(source, field);
    return e;
}

void StoreDecimalCommaAsPoint(QLineEdit* edit)
{
    // textEdited comes only from typing, so the setText below does not start this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (!text.contains(QLatin1Char(',')))
            return;
        // setText moves the cursor to the end; the old position is put back so typing goes on
        // where it was.
        const int at = edit->cursorPosition();
        edit->setText(TypedLabDecimal(text));
        edit->setCursorPosition(at);
        // The edit's binder takes the text again, now with its point.
        emit edit->textEdited(edit->text());
    });
}
