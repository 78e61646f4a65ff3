/*
 * Looks up a typed code in another table and builds the text of the result label beside or under
 * the edit, and runs the find dialog that picks a row for the edit. Typing changes the text, and
 * onTextChanged runs LookupTyped, which seeks in the result key's order and fills the label, the
 * inplace edit and Virid. A set suppress_ flag skips that look-up. OpenDialog runs RunFindDialog,
 * which sets the find table's filter and order for the dialog and puts them back afterwards.
 * AskAhead runs the same first seek with the thread_local notedKeys set, so the keys are only
 * gathered for prefetchKeys.
 */
#include "VxLookUp.h"

#include <algorithm>

#include "LabelText.h"
#include "LookUpsTogether.h"
#include "VxLookDlg.h"

#include "core/zvUp.h"
#include "sys/Dialogs.h"
#include "db/TableText.h"

#include <QGuiApplication>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>

namespace {

// While AskAhead runs a look-up's first seek: the keys it seeks, none made.
thread_local QVariantList* notedKeys = nullptr;

} // namespace

namespace VxLookUp {

// Wraps the template in '+' so that the first and last names are closed like any other. For
// example, "NAVN#ADR" becomes "+NAVN#ADR+" and yields the two values joined by '\r'. "A+B" yields
// the two values joined by one blank, with no blank in front or at the end.
QString EvalFindString(const QString& templ, const std::function<QString(const QString&)>& field)
{
    const QString s = QLatin1Char('+') + templ + QLatin1Char('+');
    QString out;
    QString name;
    bool inField = false;
    auto flushField = [&] {
        const QString n = name.trimmed();
        // A null value from `field`, meaning no such field, adds nothing, but the blank written
        // before it stays.
        if (inField && !n.isEmpty() && !n.contains(QLatin1Char('<'))) out += field(n).trimmed();
        name.clear();
        inField = false;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('+') || c == QLatin1Char('#')) {
            flushField();
            if (c == QLatin1Char('#')) out += QLatin1Char('\r');
            else if (!out.isEmpty() && i + 1 < s.size()) out += QLatin1Char(' ');
            inField = true;
        } else if (c == QLatin1Char('<')) {
            flushField();
            qsizetype end = i + 1;
            while (end < s.size() && s[end] != QLatin1Char('>') && s[end] != QLatin1Char('<')) ++end;
            out += s.mid(i + 1, end - i - 1);
            // Stops on a '<' as well as a '>', so an unclosed literal ends at the next one. Going
            // back by one makes the loop see that '<' again as a new literal.
            i = (end < s.size() && s[end] == QLatin1Char('<')) ? end - 1 : end;
        } else if (inField) {
            name += c;
        }
    }
    return out;
}

// Only visible fields with names longer than one character count. A part names the first such
// field, in field order, whose name it contains.
QVector<LookupTag> UsableTags(const zv::db::TableDataSet& table, bool skipPrefix)
{
    QStringList visible;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const zv::db::Field* f = table.fieldAt(i);
        if (f->visible() && f->name().size() > 1) visible << f->name().toUpper();
    }
    auto namesField = [&](const QString& part) {
        for (const QString& n : visible)
            if (part.contains(n)) return n;
        return QString();
    };
    QVector<LookupTag> tags;
    for (const QString& tag : table.tagNames()) {
        QString expr = table.keyExpression(tag).toUpper();
        if (skipPrefix) expr = expr.mid(2);
        if (expr.contains(QLatin1Char('+'))) {
            const QStringList parts = expr.split(QLatin1Char('+'));
            // A compound order is offered only when its first two parts both name fields. Its
            // shown name is the whole expression, for example "KODE+TEKST".
            if (!namesField(parts[0]).isEmpty() && !namesField(parts[1]).isEmpty()) tags.push_back({expr, tag});
        } else if (const QString n = namesField(expr); !n.isEmpty()) {
            // A single-part order is shown by the field name it contains. For example,
            // "UPPER(NAVN)" is shown as "NAVN".
            tags.push_back({n, tag});
        }
    }
    return tags;
}

bool SeekPrefix(zv::db::TableDataSet& table, const QString& key)
{
    QString k = key;
    if (table.keyExpression(table.indexName()).toUpper().contains(QStringLiteral("UP"))) {
        const std::string folded = UpperOem(key);
        // When folding gives nothing, plain upper-casing is used. Otherwise the folded bytes are
        // decoded back through the table's code page.
        k = folded.empty() ? key.toUpper() : zv::db::decodeText(folded, table.codePage());
    }
    // While AskAhead gathers keys, the key is recorded and the seek is treated as a miss. As a
    // result Seek also goes on to its fallback key, so both keys are gathered.
    if (notedKeys) {
        notedKeys->push_back(k);
        return false;
    }
    return table.findKey(k);
}

QString FieldText(const zv::db::DataSet& table, const QString& field)
{
    const zv::db::Field* f = table.findField(field);
    if (!f || table.isEmpty()) return QString();
    const QString s = f->asString().trimmed();
    // A present but null value becomes a non-null empty string, so callers can tell an empty value
    // from a missing field, which stays null.
    return s.isNull() ? QStringLiteral("") : s;
}

QString StoredText(const zv::db::DataSet& table, const QString& field)
{
    const zv::db::Field* f = table.findField(field);
    if (!f || table.isEmpty()) return QStringLiteral("");
    return f->asString();
}

QString EqualsFilter(const QString& field, const QString& value)
{
    QString v = value;
    v.remove(QLatin1Char('"'));   // a quote would end the literal
    // For example, ("T", "B") gives T="B".
    return field + QStringLiteral("=\"") + v + QLatin1Char('"');
}

} // namespace VxLookUp

using namespace VxLookUp;

TVxLookUp::TVxLookUp(QWidget* parent) : TVlxComboDLG(parent)
{
    // Every text change, whether typed or set, reaches onTextChanged, which mirrors it to
    // LinkedEdit and runs the look-up unless suppress_ is set.
    connect(this, &QLineEdit::textChanged, this, &TVxLookUp::onTextChanged);
    TypeUpperCase(this);
}

TVxLookUp::~TVxLookUp()
{
    // The label is taken down while this edit is half gone: its last events
    // must not come here, where it would be looked at as the label it no
    // longer is.
    if (label_) {
        label_->removeEventFilter(this);
        delete label_;
    }
}

QLabel* TVxLookUp::FindLabel()
{
    if (!label_ && parentWidget()) {
        // The label is a sibling on the parent, not a child of the edit. That is why moves,
        // resizes, shows and hides are passed on to it by hand.
        label_ = new QLabel(parentWidget());
        label_->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
        label_->setTextFormat(Qt::PlainText);
        label_->installEventFilter(this);
        label_->setVisible(isVisibleTo(parentWidget()));
    }
    if (label_) {
        // Wrap, cursor and position are applied again on each call, so changed properties take
        // effect the next time the label is asked for.
        label_->setWordWrap(FindWrap);
        label_->setCursor(LabelLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
        placeLabel();
    }
    return label_;
}

void TVxLookUp::showEvent(QShowEvent* e)
{
    TVlxComboDLG::showEvent(e);
    if (label_)
        label_->show();
}

void TVxLookUp::hideEvent(QHideEvent* e)
{
    TVlxComboDLG::hideEvent(e);
    // Hidden with its window (not by itself) the edit keeps its label.
    if (label_ && !isVisibleTo(parentWidget()))
        label_->hide();
}

void TVxLookUp::placeLabel()
{
    if (!label_) return;
    label_->adjustSize();
    if (FindLabelPos == TFindLabelPos::fpRight)
        label_->move(geometry().right() + 1 + 6, geometry().top() + 3);
    else
        label_->move(geometry().left(), geometry().bottom() + 1 + 6);
}

void TVxLookUp::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Del and Alt+Del go to the base class. Del is ignored while the find dialog runs.
    if (e->key() == Qt::Key_Delete && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !isReadOnly()
        && !DialogActive()) {
        if (!text().isEmpty()) {
            setText(QString());
            setModified(true);
            // As typed: a bound edit writes the empty code to its field.
            emit textEdited(QString());
        }
        // Del is taken even when the text is already empty, so the base class never sees it.
        return;
    }
    TVlxComboDLG::keyPressEvent(e);
}

bool TVxLookUp::eventFilter(QObject* watched, QEvent* e)
{
    // The label's events are only watched here. Every event still goes on to the base class, so
    // nothing is swallowed.
    if (watched == label_ && label_) {
        auto underline = [this](bool on) {
            QFont f = label_->font();
            f.setUnderline(on);
            label_->setFont(f);
            // Underlining can change the text's size, so the label is resized to fit.
            label_->adjustSize();
        };
        switch (e->type()) {
        case QEvent::Enter:
            if (LabelLink) underline(true);
            break;
        case QEvent::Leave:
            if (LabelLink) underline(false);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && OnLabelClick) OnLabelClick();
            break;
        default: break;
        }
    }
    return TVlxComboDLG::eventFilter(watched, e);
}

QLineEdit* TVxLookUp::CreateInplace()
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Inplace"));
    return edit;
}

void TVxLookUp::SetInplaceShow(bool on)
{
    if (!on) {
        inplaceShown_ = false;
        if (inplace_) {
            inplace_->hide();
            // With the inplace edit gone, the edit must take focus again, since showing the
            // inplace edit may have set NoFocus.
            setFocusPolicy(Qt::StrongFocus);
            setFocus();
        }
        return;
    }
    if (!inplace_) {
        inplace_ = CreateInplace();
        if (!inplace_) {
            // When a subclass's CreateInplace gives no edit, an error is shown and the inplace
            // edit stays off, although inplaceShown_ remains unset.
            zv::sys::Dialogs::current().error(QStringLiteral("Inplace Error"), QStringLiteral("Feil..."));
            return;
        }
        inplace_->setFrame(false);
    }
    // Focus is read before the inplace edit appears, so the focus can be moved over to it.
    const bool hadFocus = hasFocus();
    inplaceShown_ = true;
    QPalette pal = inplace_->palette();
    const QColor base = InplaceColor.isValid() ? InplaceColor : palette().color(QPalette::Base);
    pal.setColor(QPalette::Base, base);
    // A disabled control (a record's link to its parent) still shows its
    // code: greyed text on a grey base would hide it.
    pal.setColor(QPalette::Disabled, QPalette::Text, qGray(base.rgb()) > 128 ? QColor(80, 80, 80) : QColor(200, 200, 200));
    inplace_->setPalette(pal);
    inplace_->setAutoFillBackground(true);
    inplace_->setReadOnly(InplaceReadOnly);
    inplace_->setEnabled(isEnabled());
    inplace_->setText(text());
    // The inplace edit names the row the edit's key names, not the key itself.
    if (!text().isEmpty()) LookupTyped();
    placeInplace();
    inplace_->show();
    // An inplace edit the user types into covers the edit: Tab and a click
    // go to it, where the typed text can be seen.
    setFocusPolicy(InplaceReadOnly ? Qt::StrongFocus : Qt::NoFocus);
    if (hadFocus) inplace_->setFocus();
}

void TVxLookUp::placeInplace()
{
    if (!inplace_) return;
    const int buttonWidth = (Button() && ShowButton()) ? Button()->width() : 0;
    // Keeps a 1-pixel inset and leaves room for the button. For example, a 120-pixel-wide edit
    // with a 20-pixel button gives an inplace edit 94 pixels wide.
    inplace_->setGeometry(1, 1, std::max(0, width() - buttonWidth - 6), std::max(0, height() - 5));
}

void TVxLookUp::moveEvent(QMoveEvent* e)
{
    TVlxComboDLG::moveEvent(e);
    placeLabel();
}

void TVxLookUp::resizeEvent(QResizeEvent* e)
{
    TVlxComboDLG::resizeEvent(e);
    placeLabel();
    placeInplace();
}

void TVxLookUp::onTextChanged(const QString& text)
{
    // The linked edit follows every change, including those made while suppress_ is set.
    if (LinkedEdit) LinkedEdit->setText(text);
    if (!suppress_) LookupTyped();
}

void TVxLookUp::keyReleaseEvent(QKeyEvent* e)
{
    TVlxComboDLG::keyReleaseEvent(e);
    // Any key release clears suppress_, so the next typed change is looked up again even if the
    // flag was left set.
    suppress_ = false;
}

bool TVxLookUp::Seek(const QString& rawKey)
{
    zv::db::TableDataSet& t = *FindTable;
    const QString key = NormalisedKey(rawKey);
    if (!FindPrefix.isEmpty() && !FindPrefixField.isEmpty()) {
        // For example, with prefix "B" and key "12", "B12" is sought first. A hit there is taken
        // as it stands, with no whole-key check.
        if (SeekPrefix(t, FindPrefix + key)) return true;
        // A failed prefix seek tries the key alone.
        if (!SeekPrefix(t, key)) return false;
        // A hit on the bare key counts as found when a start order is set, even if the key is not
        // whole.
        return !FindStartIndex.isEmpty() || FieldText(t, FindResultKey) == key.trimmed();
    }
    // The typed text must be the whole key, not just its beginning.
    return SeekPrefix(t, key) && FieldText(t, FindResultKey) == key.trimmed();
}

QString TVxLookUp::LabelText() const
{
    // A look-up that TLookUpsTogether holds back is made before the label is read.
    TLookUpsTogether::FillNow(this);
    return label_ ? label_->text() : QString();
}

void TVxLookUp::LookupTyped()
{
    const QString looked = LookedUpText();
    if (looked.isEmpty()) {
        if (label_) label_->clear();
        if (inplace_ && ShowsInplaceResult()) inplace_->clear();
        return;
    }
    // A disabled or read-only edit still names what it holds: the label
    // follows the text whatever the edit's state.
    if (!FindTable || !FindTable->active()) return;
    // The look-up is left to TLookUpsTogether only when it takes it. Otherwise it is made here at
    // once.
    if (FindTable->heldByServer() && TLookUpsTogether::Hold(this)) return;
    QLabel* label = FindLabel();
    try {
        if (SeekShown(looked)) {
            if (inplace_ && !InplaceField.isEmpty() && ShowsInplaceResult()) {
                if (FindTable->findField(InplaceField)) {
                    const QString shown = FieldText(*FindTable, InplaceField);
                    // The text is set only when it differs, so an unchanged field does not disturb
                    // the inplace edit.
                    if (inplace_->text() != shown) inplace_->setText(shown);
                }
                else {
                    // When the find table lacks InplaceField, the edit gets the found row's result
                    // key instead. suppress_ stops that setText from starting this look-up again.
                    const bool was = suppress_;
                    suppress_ = true;
                    setText(FieldText(*FindTable, FindResultKey));
                    suppress_ = was;
                }
            }
            const QString shown = EvalFindString(FindEvalString, [this](const QString& f) { return FieldText(*FindTable, f); });
            // QLabel breaks lines on '\n', so the '\r' of a "#" in the template is turned into
            // '\n'.
            if (label) label->setText(QString(shown).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            if (FindVIRID) Virid = StoredText(*FindTable, QStringLiteral("VIRID"));
        } else {
            if (label) label->setText(NotFoundText());
            Virid.clear();
        }
    } catch (const std::exception&) {
        if (label) label->setText(NotFoundText());
        Virid.clear();
    }
    placeLabel();
}

QString TVxLookUp::TypedOrder() const
{
    // Without a result key, the seek stays in the current order.
    if (FindResultKey.isEmpty()) return FindTable->indexName();
    // The order whose key is the result key serves the seek, else a
    // compound order that holds it.
    const QVector<LookupTag> tags = UsableTags(*FindTable, SkipsTagPrefix());
    const QString resultKey = FindResultKey.toUpper();
    for (const LookupTag& tag : tags)
        if (tag.shownName == resultKey) return tag.tagName;
    for (const LookupTag& tag : tags)
        if (tag.shownName.contains(QLatin1Char('+')) && tag.shownName.contains(resultKey)) return tag.tagName;
    return FindTable->indexName();
}

bool TVxLookUp::SeekTyped(const QString& key)
{
    const QString order = TypedOrder();
    // The order is changed only when it differs, and the find table is left in that order
    // afterwards.
    if (FindTable->indexName() != order) FindTable->setIndexName(order);
    return Seek(key);
}

QString TVxLookUp::AskOrder() const
{
    return FindTable && FindTable->active() ? TypedOrder() : QString();
}

// Only a hint, as prefetchKeys is: the look-up that follows meets any
// failure again and tells it.
void TVxLookUp::AskAhead()
{
    const QString looked = LookedUpText();
    if (looked.isEmpty() || !FindTable || !FindTable->active()) return;
    QVariantList keys;
    // Points the thread_local at a local list only for the length of FirstSeek. For example,
    // prefix "B" with key "12" gathers "B12" and "12".
    notedKeys = &keys;
    try {
        FirstSeek(looked);
    } catch (const std::exception&) {
    }
    // Cleared before prefetchKeys, so later seeks are made again, even after an exception.
    notedKeys = nullptr;
    FindTable->prefetchKeys(keys);
}

QStringList TVxLookUp::DialogQueries() const
{
    QStringList q;
    if (!LookupQuery.isEmpty()) q << LookupQuery;
    // For example, prefix "B" in field "T" adds T="B".
    if (!FindPrefix.isEmpty() && !FindPrefixField.isEmpty()) q << EqualsFilter(FindPrefixField, FindPrefix);
    return q;
}

void TVxLookUp::OpenDialog()
{
    if (!CanOpenDialog()) return;
    dialogActive_ = true;
    // The guard clears dialogActive_ on every way out, including exceptions, so Del works again
    // afterwards.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{dialogActive_};
    if (FindTable) {
        if (UsesFindDialog()) RunFindDialog();
    } else if (!OnCustomDlg)
        zv::sys::Dialogs::current().error(QStringLiteral("Finner ikke FindTable !"), QStringLiteral("Feil..."));
    // A custom dialog runs after the find dialog too, when both are set.
    if (OnCustomDlg) OnCustomDlg();
}

void TVxLookUp::TakeResult(const QString& key) { setText(key); }

void TVxLookUp::RunFindDialog()
{
    zv::db::TableDataSet& t = *FindTable;
    if (!t.active()) return;
    const bool prefixed = !FindPrefix.isEmpty() && !FindPrefixField.isEmpty();
    const QVector<LookupTag> tags = UsableTags(t, SkipsTagPrefix());
    // The order, the filter and the direction the dialog changes are put back at the end, whatever
    // the answer.
    const QString oldIndex = t.indexName();
    TfrmLookDlg dlg(&t, tags, this);
    dlg.SetSought(prefixed ? FindPrefix : QString(), FindCaption);
    dlg.BaseQueries = DialogQueries();
    dlg.SearchPrefix = (prefixed ? FindPrefix : QString()) + InplaceSearchPrefix();
    // The filter is set before the order is chosen, so the dialog's seeks run over the filtered
    // rows.
    dlg.ApplyQueries();
    // Starting order: the inplace field's, the given one, or the current one.
    bool ordered = false;
    if (UsesInplace() && FindStartIndex.isEmpty()) {
        for (const LookupTag& tag : tags)
            if (tag.shownName == InplaceField.toUpper()) {
                ordered = dlg.SelectOrder(tag.tagName);
                break;
            }
    }
    if (!ordered && !FindStartIndex.isEmpty()) ordered = dlg.SelectOrder(FindStartIndex.toUpper());
    // Users are picked by their names: a picker that shows a user's name and
    // names no order of its own lists them by name, sought by that name.
    bool byName = false;
    const bool users = dlg.ShowsUsers() || (prefixed && TfrmLookDlg::UsersKind(t, FindPrefix))
                       || TfrmLookDlg::UsersKind(t, InplaceSearchPrefix());
    if (!ordered && users && FindStartIndex.isEmpty() && FindEvalString.trimmed().toUpper().startsWith(QLatin1String("TEKST"))) {
        for (const LookupTag& tag : tags)
            if (tag.shownName == QLatin1String("TEKST")) {
                ordered = byName = dlg.SelectOrder(tag.tagName);
                break;
            }
    }
    // The fallback is the current order, or when the dialog lacks that, the first order whose
    // shown name contains the result key.
    if (!ordered && !dlg.SelectOrder(t.indexName()) && !FindResultKey.isEmpty()) {
        for (const LookupTag& tag : tags)
            if (tag.shownName.contains(FindResultKey.toUpper())) {
                dlg.SelectOrder(tag.tagName);
                break;
            }
    }
    dlg.btnExtra->setVisible(ExtraBtnShow);
    dlg.btnExtra->setText(ExtraBtnCaption);
    dlg.btnExtra->setIcon(ExtraBtnGlyph ? dlg.style()->standardIcon(QStyle::SP_FileDialogDetailedView) : QIcon());
    dlg.Rediger1->setVisible(ExtraBtnShow);
    dlg.Rediger1->setText(ExtraBtnCaption);
    dlg.Rediger1->setIcon(dlg.btnExtra->icon());
    if (OnExtraBtnClick) connect(dlg.btnExtra, &QPushButton::clicked, this, [this] { OnExtraBtnClick(); });
    // A form that names no label lines gets the key and what the result label shows.
    dlg.LabelLines = !LabelData.isEmpty() ? LabelData : LookupLabelLines(FindResultKey, FindEvalString, [&t](const QString& e) {
        return t.isValidExpression(e);
    });
    // "Etikett" is offered when there is a label line to print.
    dlg.Etikett1->setVisible(std::any_of(dlg.LabelLines.cbegin(), dlg.LabelLines.cend(),
                                         [](const QString& line) { return !line.trimmed().isEmpty(); }));
    // With no screen, a 1024×768 area is assumed.
    const QRect screenRect = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    int columns = 0;
    for (int c = 0; c < dlg.model->columnCount(); ++c) columns += dlg.dgSearch->columnWidth(c);
    // The width is sized to the grid's columns and bounded by ClientWidth for the screen. The
    // height is the dialog's own hint.
    dlg.resize(TfrmLookDlg::ClientWidth(columns, screenRect.width()), dlg.sizeHint().height());

    QString search = UsesInplace() ? inplace_->text() : text();
    // With a start order or a by-name list, the search starts from the label's first line, a name
    // rather than the code.
    if (!FindStartIndex.isEmpty() || byName) search = StartSearchText(LabelText());
    if (!search.isEmpty()) dlg.Search(search);

    DialogResult = RunDialog ? RunDialog(dlg) : dlg.exec();
    if (DialogResult == QDialog::Accepted && !t.isEmpty()) {
        // suppress_ keeps the setText of TakeResult from running the typed-key look-up, because
        // the row is already current.
        suppress_ = true;
        ResultKey = StoredText(t, FindResultKey);
        if (UsesInplace()) inplace_->setText(FieldText(t, InplaceField));
        TakeResult(ResultKey);
        QLabel* label = FindLabel();
        if (label)
            label->setText(EvalFindString(FindEvalString, [&t](const QString& f) { return FieldText(t, f); })
                               .replace(QLatin1Char('\r'), QLatin1Char('\n')));
        placeLabel();
        // Virid is taken after OK whether or not FindVIRID is set.
        Virid = StoredText(t, QStringLiteral("VIRID"));
        suppress_ = false;
    }
    // The filter, order and direction are put back after Cancel as well as after OK, and the find
    // table is always left ascending.
    t.setQuery(QString());
    if (t.indexName() != oldIndex) t.setIndexName(oldIndex);
    if (t.descending()) t.setDescending(false);
}
