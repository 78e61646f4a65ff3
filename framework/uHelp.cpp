/*
 * Finds and opens the program's help pages. HelpPage turns a context number into a file in the
 * help folder, or the contents page when there is none, and ShowHelp opens it modally in the HTML
 * preview. A widget's context is stored as a dynamic property, and HelpContextOf looks outward
 * through its parents for the nearest one.
 */
#include "uHelp.h"

#include "uHTML.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

const char* const kHelpContext = "helpContext";

} // namespace

QString HelpFolder()
{
    return QDir(zv::sys::Folders::programFolder()).filePath(QStringLiteral("help"));
}

QString HelpPage(int context)
{
    const QDir folder(HelpFolder());
    // Context 7 gives 7.html when that file exists; 0, a negative number or a context with no page
    // falls back to index.html.
    if (context > 0) {
        const QString page = folder.filePath(QString::number(context) + QStringLiteral(".html"));
        if (QFileInfo::exists(page))
            return page;
    }
    return folder.filePath(QStringLiteral("index.html"));
}

void ShowHelp(int context)
{
    const QString page = HelpPage(context);
    if (!QFileInfo::exists(page)) {
        zv::sys::Dialogs::current().message(QStringLiteral("Finner ikke hjelpefilen ") + page);
        return;
    }
    ShowHTML(QStringLiteral("Hjelp"), page, false, false);
}

void SetHelpContext(QWidget* widget, int context)
{
    if (widget)
        widget->setProperty(kHelpContext, context);
}

int HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const int context = w->property(kHelpContext).toInt(); context > 0)
            return context;
    return 0;
}

void ShowHelpForFocus()
{
    const QWidget* from = QApplication::focusWidget();
    if (!from)
        from = QApplication::activeWindow();
    ShowHelp(HelpContextOf(from));
}
