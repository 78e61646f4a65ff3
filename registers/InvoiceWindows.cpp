/*
 * Registers the invoice windows with the framework under their class names: the two record windows
 * as edit forms and the three lists as form classes.
 */
#include "InvoiceWindows.h"

#include "frmBrwFakt.h"
#include "frmBrwVarer.h"
#include "frmEdtFakt.h"
#include "frmEditVarer.h"

#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"

void InstallInvoiceWindows()
{
    RegisterEditForm<TfrmEdtFakt>(QStringLiteral("TfrmEdtFakt"));
    RegisterEditForm<TfrmEditVarer>(QStringLiteral("TfrmEditVarer"));
    RegisterFormClass(QStringLiteral("TfrmBrwFaktMain"), FormClass<TfrmBrwFaktMain>());
    RegisterFormClass(QStringLiteral("TfrmBrwFakt"), FormClass<TfrmBrwFakt>());
    RegisterFormClass(QStringLiteral("TfrmBrwVarer"), FormClass<TfrmBrwVarer>());
}
