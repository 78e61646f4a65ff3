/*
 * Gives the hint its assessment text and the fixed section name "frmInfoVurd", so its "do not show
 * again" choice is kept apart from other hints. The help link goes into the base's body layout,
 * under the text, and opens the help at kHelpContext.
 */
#include "frmInfoVurd.h"

#include "framework/uHelp.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmInfoVurd::TfrmInfoVurd(QWidget* parent) : TfrmInfo(QStringLiteral("frmInfoVurd"), parent)
{
    setWindowTitle(QStringLiteral("Informasjon"));
    SetText(QStringLiteral("Du kan også gjøre prøvevurderingene i listen (browse-bildet) ved å merke aktuelle prøver, og "
                           "velge Handling->Vurdering. Dette er mye kjappere, og gir mulighet for å vurdere mange flere "
                           "prøver samtidig. Les mer om prøvevurdering i hjelpen."));
    auto* link = new QLabel(QStringLiteral("<a href=\"help\">Vis meg mer hjelp om prøvevurdering</a>"));
    link->setObjectName(QStringLiteral("lblHjelp"));
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(link, &QLabel::linkActivated, this, [] { ShowHelp(kHelpContext); });
    Body()->addWidget(link);
}
