// zvPrintWin: the record printout, a small HTML page of labelled rows built
// line by line and shown in (or printed from) the HTML preview.
//
// A record window prints its record with PrintWinLine alone:
//
//   PrintWinLine("%", caption);               // begins the page
//   PrintWinLine("==", "Tilsyn:");            // section heading with rules
//   PrintWinLine("__", "Adresse");            // subheading
//   PrintWinLine("Dato:", "01.02.2024");      // a label and its value
//   PrintWinLine("", remarkLine);             // a row without label
//   PrintWinLine("#", "open");                // "open": the preview; any other
//                                             // text prints at once
//
// Every title, label and value is put on the page as text (HTML special
// characters escaped), so nothing in a record can change the page. A value
// that is a whole e-mail address or web address becomes a link whose address
// is percent-encoded; no other scheme is ever linked.
//
// One printout at a time, on the user-interface thread: beginning a new page
// before ending the previous one starts over. The page is saved as
// TempX.HTML in the local work folder (Temp.HTML when that cannot be
// written), with the own office's name at its foot.
#pragma once

#include <QString>

// Begins a page titled Title (the header with today's date and one empty row).
void PrintWinBegin(const QString& Title);
// One row of the page; the codes "%" and "#" begin and end it (see above). A
// label of one blank stays an empty label.
void PrintWinLine(const QString& Code, const QString& Text);
// Ends the page, saves it and shows it: in the preview when Mode is "open",
// otherwise printed at once. False, after a message, when the page could not
// be saved or shown.
bool PrintWinEnd(const QString& Mode);
