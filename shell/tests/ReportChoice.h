// For the stored-report tests: a report chosen in the reports window's
// "  Rapport:  " box with the arrow keys, as a user picks it.
#pragma once

#include "registers/eKovRapport.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

inline void chooseReport(TfrmRapporter* w, const QString& navn)
{
    QComboBox* box = w->ReportBox();
    const int index = box->findText(navn);
    ASSERT_GE(index, 0) << navn.toStdString();
    box->setFocus();
    if (box->currentIndex() > index) box->setCurrentIndex(-1);
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), navn);
}

} // namespace zv::test
