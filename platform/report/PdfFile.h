// Where a PDF is saved: the file dialog every "PDF" command of the program
// asks, offering the title as the file's name in the user's documents folder
// (suggestedPdfPath). Tests answer it instead (SetPdfFileChooser).
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zv::report {

// The file chosen, ".pdf" added when the name has no extension; empty when
// the user cancelled.
QString choosePdfFile(QWidget* parent, const QString& title, const QString& caption = QStringLiteral("Lagre som PDF"));

// Test hook: answers choosePdfFile in place of the dialog (given the
// suggested file); an empty function brings the dialog back.
void SetPdfFileChooser(std::function<QString(const QString& suggested)> chooser);

} // namespace zv::report
