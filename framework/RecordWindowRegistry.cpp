/*
 * Keeps the map from class names to factories behind the lookup module's record windows.
 * InstallRecordWindows sets that map as the module's opener, together with a find dialog built on
 * a hidden TVxLookUp. TEditFormWindow wraps a TfrmEdit through a QPointer and deletes the form
 * itself while it is unshown. ShowModal instead hands the form to Qt's delete-on-close and runs a
 * local event loop until the form is destroyed.
 */
#include "RecordWindowRegistry.h"

#include "VxLookUp.h"
#include "uFrmBrowse.h"
#include "uFrmEdit.h"

#include "db/ServerConnection.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>

namespace {

// The lookup edit's own find dialog on a hidden edit that lives for one call.
std::optional<QString> LookupEditDialog(const TLookupDialogRequest& request)
{
    TVxLookUp edit(QApplication::activeWindow());
    edit.hide();
    edit.setToolTip(request.Name);
    edit.FindTable = request.Table;
    edit.FindResultKey = request.Find.ResultKey;
    edit.FindPrefix = request.Find.Prefix;
    // The prefix field is set only when a prefix is given.
    edit.FindPrefixField = request.Find.Prefix.isEmpty() ? QString() : QStringLiteral("T");
    edit.FindCaption = request.Find.Caption;
    edit.OnExtraBtnClick = request.EditCurrent;
    if (!request.Find.Labels.isEmpty())
        edit.LabelData = QStringList{QString()} + request.Find.Labels;
    edit.OpenDialog();
    // Anything but acceptance, closing the dialog included, gives no result.
    if (edit.DialogResult != QDialog::Accepted)
        return std::nullopt;
    return edit.ResultKey;
}

} // namespace

TRecordWindowRegistry& TRecordWindowRegistry::Instance()
{
    static TRecordWindowRegistry registry;
    return registry;
}

void TRecordWindowRegistry::Register(const QString& className, TRecordWindowFactory factory)
{
    // An empty factory removes the class, so Open then returns null for that name.
    if (factory)
        factories_.insert(className, std::move(factory));
    else
        factories_.remove(className);
}

QStringList TRecordWindowRegistry::ClassNames() const
{
    QStringList names = factories_.keys();
    names.sort();
    return names;
}

std::unique_ptr<TLookupRecordWindow> TRecordWindowRegistry::Open(const QString& className)
{
    const auto it = factories_.constFind(className);
    // The UserAction is held while the factory builds the window.
    const zv::db::UserAction opening;
    return it == factories_.constEnd() ? nullptr : (*it)();
}

void TRecordWindowRegistry::Beep()
{
    QApplication::beep();
}

void RegisterRecordWindow(const QString& className, TRecordWindowFactory factory)
{
    TRecordWindowRegistry::Instance().Register(className, std::move(factory));
}

std::unique_ptr<TLookupRecordWindow> CreateRecordWindow(const QString& className)
{
    return TRecordWindowRegistry::Instance().Open(className);
}

void InstallRecordWindows()
{
    SetRecordWindowOpener(&TRecordWindowRegistry::Instance());
    SetLookupDialog(LookupEditDialog);
}

TEditFormWindow::TEditFormWindow(TfrmEdit* form) : form_(form) {}

TEditFormWindow::~TEditFormWindow()
{
    // A visible form is left alone because it deletes itself on close; the QPointer is null if the
    // form is already gone.
    if (form_ && !form_->isVisible())
        delete form_.data();
}

TKind TEditFormWindow::Kind() const
{
    // Without a form the kind falls back to akSystem.
    return form_ ? TKind(form_->Kind) : akSystem;
}

QString TEditFormWindow::Caption() const
{
    return form_ ? form_->windowTitle() : QString();
}

zv::db::TableDataSet* TEditFormWindow::Table()
{
    return form_ ? form_->EditTable() : nullptr;
}

void TEditFormWindow::GotoRecord(uint32_t recNo)
{
    // Record number 0 is ignored.
    if (form_ && recNo)
        form_->GotoRecord(recNo);
}

void TEditFormWindow::BeginNew()
{
    if (form_)
        form_->InsertRecord();
}

void TEditFormWindow::ShowModal()
{
    if (!form_)
        return;
    QEventLoop loop;
    // Connected before the form shows. WA_DeleteOnClose destroys the form on close, which quits
    // the loop and leaves the destructor a null pointer.
    QObject::connect(form_.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    form_->setAttribute(Qt::WA_DeleteOnClose);
    form_->setWindowModality(Qt::ApplicationModal);
    form_->show();
    loop.exec();
}

TfrmEdit* TEditFormWindow::Form() const
{
    return form_.data();
}
