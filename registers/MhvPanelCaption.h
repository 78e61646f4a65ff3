// The caption of the panel a sub-list is docked in. The inspection windows
// name the panels of their findings and orders after the inspected addressee
// ("Pålegg/Vedtak: Bakeriet på Torget AS"); a list docked there prints under
// that caption.
#pragma once

#include <QString>

class QWidget;

void SetPanelCaption(QWidget* panel, const QString& caption);
// The panel is named `heading` and the name of addressee `virid`, read when
// a list docked there asks for the caption (not at every move of the window).
void SetPanelAddressee(QWidget* panel, const QString& heading, const QString& virid);
// The caption of the panel `list` is docked in; empty when it floats or its
// panel has none.
QString PanelCaption(const QWidget* list);
// A docked list takes its panel's caption as its own (before it prints).
void TakePanelCaption(QWidget& list);
