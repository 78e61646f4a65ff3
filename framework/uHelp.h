// The program's help: HTML pages in Norwegian in the folder "help" next to
// the program, one page per help context ("2010.html") and "index.html" with
// the contents. A window names its help context (SetHelpContext); F1, the
// help buttons of dialogs and the Help button of message boxes open the
// page of that context in the program's HTML preview window.
#pragma once

#include <QString>

class QWidget;

QString HelpFolder();
// The page of a context; the contents when the context has no page of its
// own (or is 0).
QString HelpPage(int context);
// Opens the help at a context's page, modally. Without installed help pages
// the user is told where they are missing.
void ShowHelp(int context);

// A window's help context, kept on the widget.
void SetHelpContext(QWidget* widget, int context);
// The help context of the widget or of the nearest widget around it that has
// one; 0 when none has.
int HelpContextOf(const QWidget* widget);
// The help of the focused control's window, else of the active window.
void ShowHelpForFocus();
