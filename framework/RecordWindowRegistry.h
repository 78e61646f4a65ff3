// The registry of record-window classes: every register registers the
// factory of its record window under the window's class name
// ("TfrmAdrEditMain"), and the lookup module opens windows by that name
// through the registry, which the program installs at start-up
// (InstallRecordWindows) together with the lookup edit's find dialog.
//
// TEditFormWindow is how a framework record window (TfrmEdit) appears to the
// lookup module: owned until it is shown; a shown window frees itself when
// it closes.
#pragma once

#include "core/zvDmLookup.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TfrmEdit;

using TRecordWindowFactory = std::function<std::unique_ptr<TLookupRecordWindow>()>;

class TRecordWindowRegistry : public TRecordWindowOpener {
public:
    static TRecordWindowRegistry& Instance();

    // Registers (or replaces) the factory of a class; an empty factory
    // removes the class.
    void Register(const QString& className, TRecordWindowFactory factory);
    std::unique_ptr<TLookupRecordWindow> Open(const QString& className) override;
    // The registered class names, sorted.
    QStringList ClassNames() const;
    void Beep() override;

private:
    QHash<QString, TRecordWindowFactory> factories_;
};

void RegisterRecordWindow(const QString& className, TRecordWindowFactory factory);
// A new window of the class; null when none is registered.
std::unique_ptr<TLookupRecordWindow> CreateRecordWindow(const QString& className);

// Makes the lookup module open record windows through the registry and
// search codes with the lookup edit's find dialog.
void InstallRecordWindows();

class TEditFormWindow : public TLookupRecordWindow {
public:
    explicit TEditFormWindow(TfrmEdit* form);
    ~TEditFormWindow() override;
    TKind Kind() const override;
    QString Caption() const override;
    zv::db::TableDataSet* Table() override;
    void GotoRecord(uint32_t recNo) override;
    void BeginNew() override;
    // Shows the window application-modal and returns when it has closed.
    void ShowModal() override;
    TfrmEdit* Form() const;

private:
    QPointer<TfrmEdit> form_;
};

// Registers a framework record window class, made without an owner.
template <class Form>
void RegisterEditForm(const QString& className)
{
    RegisterRecordWindow(className, [] { return std::make_unique<TEditFormWindow>(new Form(nullptr)); });
}
