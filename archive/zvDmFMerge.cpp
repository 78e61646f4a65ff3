/*
 * Sets up the merge data module's seven tables and the checks that run before rows of two of them
 * are written. The constructor opens each table by file name and index tag and makes the
 * copy-recipient table read only. It hooks BeforePost on the archive card table to
 * tArkivBeforePost, and on the inspection document table to AssignNewKey. That second hook gives
 * each new row its RAPID under the semaphore and asks again when the key is refused. The card hook
 * runs on every post of tArkiv, so its steps must hold for edits as well as inserts.
 */
#include "zvDmFMerge.h"

#include "core/FieldText.h"
#include "core/JournalNumberRule.h"
#include "core/NewRecordKey.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::TableDataSet;

TdmFMerge::TdmFMerge(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmFMerge"));
    tArkiv = AddTable(QStringLiteral("tArkiv"), QStringLiteral("NMK01.DBF"), QStringLiteral("NMK011"));
    tMHV = AddTable(QStringLiteral("tMHV"), QStringLiteral("NMKMHT.DBF"), QStringLiteral("NMKMHT"));
    tNmkMhp = AddTable(QStringLiteral("tNmkMhp"), QStringLiteral("NMKMHP.DBF"), QStringLiteral("NMKMHP"));
    tNMkMhr = AddTable(QStringLiteral("tNMkMhr"), QStringLiteral("NMKMHR.DBF"), QStringLiteral("NMKMHR"));
    tNmkKopi = AddTable(QStringLiteral("tNmkKopi"), QStringLiteral("NMKKOPI.DBF"), QStringLiteral("NMKKOPI"));
    tNmkKopi->setReadOnly(true);
    tNmk54 = AddTable(QStringLiteral("tNmk54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
    tNmk12 = AddTable(QStringLiteral("tNmk12"), QStringLiteral("NMK12.DBF"), QStringLiteral("NMK12"));
    tArkiv->setHandler(DataSetEvent::BeforePost, [this](DataSet& card) { tArkivBeforePost(card); });
    tNMkMhr->setHandler(DataSetEvent::BeforePost, [this](DataSet& row) {
        // TKeyRefusal::AskAgain is chosen here, while the circular logs use Abandon, so a refused
        // RAPID gives the user another try instead of dropping the row.
        AssignNewKey(*this, static_cast<TableDataSet&>(row), QStringLiteral("RAPID"), QStringLiteral("NMKMHR"),
                     TKeyRefusal::AskAgain);
    });
}

// Only an insert takes a journal number, and a refusal throws Abort so the card is not stored. The
// addressee id and the document number are handled on every post, edits included.
void TdmFMerge::tArkivBeforePost(DataSet& card)
{
    auto& table = static_cast<TableDataSet&>(card);
    if (card.state() == DataSetState::Insert && !AssignJournalNumber(*this, table, true))
        throw zv::db::Abort();
    // The card is its addressee's, by the internal id as the register keeps it.
    const QString rekv = Text(card, "REKV");
    QString virid;
    if (dmLookup && !rekv.trimmed().isEmpty())
        dmLookup->ConvertAdrKey(rekv, false, virid, false);
    // A lookup that yields nothing leaves VIRID as it was; the next line still rewrites it through
    // RightPos(…, 7), so a kept value is reshaped on each post too.
    if (!virid.trimmed().isEmpty())
        card.field(QStringLiteral("VIRID")).setValue(virid);
    card.field(QStringLiteral("VIRID")).setValue(RightPos(Text(card, "VIRID").trimmed(), 7));
    // The case key is year and number joined as stored, untrimmed; it is the scope the next
    // document number is counted in, so DOK numbers run per case.
    const QString sak = Text(card, "SAKAAR") + Text(card, "SAKNR");
    // A document number is drawn only for a card with no DOK yet and both case fields filled; a
    // card without a case keeps DOK blank.
    if (Text(card, "DOK").trimmed().isEmpty() && !Text(card, "SAKAAR").trimmed().isEmpty()
        && !Text(card, "SAKNR").trimmed().isEmpty()) {
        QString docNo;
        try {
            NextKeyInScope(table, QStringLiteral("DOK"), docNo, true, QStringLiteral("NMK016"), sak);
        } catch (const std::exception&) {
            // Any failure to draw the number is raised as TZvError from the hook, so DOK is never
            // set from a half-taken key.
            throw TZvError(QStringLiteral("Kunne ikke tildele nytt DocNo (TdmEdtArkiv.NewDocNo)"));
        }
        card.field(QStringLiteral("DOK")).setValue(docNo);
    }
}
