/*
 * Names the plain window base and gives it its default size.
 */
#include "uFrmBaseForm.h"

TfrmBaseForm::TfrmBaseForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBaseForm"));
    resize(696, 480);
}
