/*
 * Keeps two process-wide tables from names to functions, one of window factories and one of area
 * action handlers, and opens windows from the factories. Registering an empty function removes the
 * name. ShowListClass docks a list in a panel, through GridManager when there is one, and leaves a
 * disabled placeholder label for an unknown class. RunDialogClass runs a window modally and then
 * refreshes the lists; ShowWindowClass shows a free-standing window that deletes itself when
 * closed. Unknown names in the last two give the "not yet available" message.
 */
#include "FormClassRegistry.h"

#include "uFrmBrowse.h"

#include "core/uTraceList.h"
#include "sys/Dialogs.h"

#include <QDialog>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

QHash<QString, TFormClass>& Classes()
{
    // A function-local static is made at its first use, so registering works from any point, even
    // from other static initializers.
    static QHash<QString, TFormClass> classes;
    return classes;
}

QHash<QString, TAreaActionHandler>& AreaActions()
{
    static QHash<QString, TAreaActionHandler> actions;
    return actions;
}

// The panel's layout, made when it has none.
QLayout* LayoutOf(QWidget* panel)
{
    if (!panel->layout()) {
        auto* l = new QVBoxLayout(panel);
        // Zero margins let the docked window fill the panel.
        l->setContentsMargins(0, 0, 0, 0);
    }
    return panel->layout();
}

void ShowPlaceholder(QWidget* panel)
{
    // Added once: a second call finds the label by name and does nothing; a null panel is ignored.
    if (!panel || panel->findChild<QLabel*>(QStringLiteral("lblNotYetAvailable"), Qt::FindDirectChildrenOnly))
        return;
    auto* label = new QLabel(NotYetAvailableText(), panel);
    label->setObjectName(QStringLiteral("lblNotYetAvailable"));
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    LayoutOf(panel)->addWidget(label);
}

} // namespace

void RegisterFormClass(const QString& className, TFormClass formClass)
{
    // Registering under a name already present replaces its factory.
    if (formClass)
        Classes().insert(className, std::move(formClass));
    else
        Classes().remove(className);
}

TFormClass FormClassOf(const QString& className)
{
    return Classes().value(className);
}

bool IsFormClassRegistered(const QString& className)
{
    return Classes().contains(className);
}

QStringList RegisteredFormClasses()
{
    QStringList names = Classes().keys();
    // Sorted, since QHash gives no fixed order.
    names.sort();
    return names;
}

void RegisterAreaAction(const QString& actionName, TAreaActionHandler handler)
{
    if (handler)
        AreaActions().insert(actionName, std::move(handler));
    else
        AreaActions().remove(actionName);
}

TAreaActionHandler AreaActionOf(const QString& actionName)
{
    return AreaActions().value(actionName);
}

QString NotYetAvailableText()
{
    return QStringLiteral("Ikke tilgjengelig ennå");
}

void ShowNotYetAvailable()
{
    zv::sys::Dialogs::current().information(NotYetAvailableText());
}

TfrmBrowse* ShowListClass(QObject* sender, const QString& className, QWidget* panel, const QString& name)
{
    const TFormClass formClass = FormClassOf(className);
    if (!formClass) {
        ShowPlaceholder(panel);
        return nullptr;
    }
    QWidget* form = nullptr;
    if (GridManager) {
        form = GridManager->ShowForm(sender, formClass, false, panel, name);
    } else {
        // Without a main window (and its window manager) the list is made
        // for the panel directly.
        form = formClass(panel);
        form->setObjectName(TGridManager::WindowName(sender, name));
        LayoutOf(panel)->addWidget(form);
        form->show();
    }
    auto* list = qobject_cast<TfrmBrowse*>(form);
    // A window that is no list is traced and the caller gets nullptr, while the window made stays.
    if (form && !list) FormTrace(className + QStringLiteral(" er ikke et listevindu"));
    return list;
}

bool RunDialogClass(const QString& className, QWidget* owner)
{
    const TFormClass formClass = FormClassOf(className);
    if (!formClass) {
        ShowNotYetAvailable();
        return false;
    }
    // The owning pointer deletes a dialog when this returns; the dialog's result is ignored, so
    // any run gives true.
    std::unique_ptr<QWidget> window(formClass(owner));
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
        dialog->exec();
    } else if (window) {
        // A window that is no dialog is shown modally until it closes.
        QEventLoop loop;
        window->setWindowFlag(Qt::Window, true);
        window->setWindowModality(Qt::ApplicationModal);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window.get(), &QObject::destroyed, &loop, &QEventLoop::quit);
        // Ownership passes to WA_DeleteOnClose; closing destroys the window, which ends the loop.
        window.release()->show();
        loop.exec();
    }
    // What the dialog wrote shows at once in the lists behind it.
    if (GridManager)
        GridManager->RefreshLists();
    return true;
}

QWidget* ShowWindowClass(const QString& className, QWidget* owner)
{
    const TFormClass formClass = FormClassOf(className);
    if (!formClass) {
        ShowNotYetAvailable();
        return nullptr;
    }
    QWidget* window = formClass(owner);
    // A factory that gives nothing yields nullptr.
    if (!window) return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::Window, true);
    window->show();
    return window;
}
