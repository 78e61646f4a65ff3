// The invoice windows in the registries: the invoice lists of the main
// window ("Faktura") and of the addressee windows' tab, the invoice and line
// record windows, and the line list of the invoices' tab "Varer".
#pragma once

void InstallInvoiceWindows();
