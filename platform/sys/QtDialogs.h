// The dialog service on Qt widgets: QMessageBox with Norwegian buttons and a
// one-line input dialog. Without a QApplication (command-line tools) the text
// goes to standard error and the preselected button is the answer.
#pragma once

#include "Dialogs.h"

#include <functional>
#include <memory>

class QDialog;
class QMessageBox;

namespace zv::sys {

class QtDialogs : public Dialogs {
public:
    // Opens the help at a context number; the Help button calls it.
    void setHelpHandler(std::function<void(int)> handler) { help_ = std::move(handler); }

    // The boxes as they are shown, for show() and for tests. Each button of a
    // message box carries its DialogButton in the property "dialogButton"; the
    // input dialog's edit is named "value".
    static std::unique_ptr<QMessageBox> createMessageBox(const DialogMessage& message);
    static std::unique_ptr<QDialog> createInputDialog(const InputRequest& request);

protected:
    DialogButton show(const DialogMessage& message) override;
    std::optional<QString> showInput(const InputRequest& request) override;

private:
    std::function<void(int)> help_;
};

} // namespace zv::sys
