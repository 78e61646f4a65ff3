// The record windows of the small code tables. Each shows one record of its
// table; the lookup module opens them modally by their lookup names ("Geo",
// "Kjede", "Divtekster", "OneTwo", "Prosjekt", "Provetager", "Us", "aKoder"
// ..., "Land", "Post", "Kommune"), for example from "Rediger" in a code
// search of a list's "Tabeller" menu; the macro list opens the macro window.
#pragma once

#include "framework/uFrmEdit.h"

#include <functional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TDBVlxComboBox;
class TVxDbLookUp;
class TdmEdtCodeKind;

// A window of one kind of code records: "Kode:" and a text, rows of its own.
class TfrmEdtCodeTable : public TfrmEdit {
    Q_OBJECT
protected:
    explicit TfrmEdtCodeTable(QWidget* owner);
    // The module over which the window is built, its table the window's.
    void Build(const std::function<QObject*(QObject*)>& moduleClass, const QString& moduleName,
               zv::db::TableDataSet* (*table)(QObject* module));
    QLineEdit* AddEdit(const char* name, const QString& caption, const QString& field, bool upperCase = false,
                       int width = 0);
    QPlainTextEdit* AddMemo(const char* name, const QString& title, const QString& field);
    QFormLayout* Form() const { return form_; }
    TdmEdtCodeKind* CodeModule() const;

private:
    QFormLayout* form_ = nullptr;
};

class TfrmEdtGeo : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtGeo(QWidget* owner = nullptr);

private:
    TDBVlxComboBox* cboSone = nullptr;
};

class TfrmEdtKjede : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtKjede(QWidget* owner = nullptr);
};

class TfrmEdtDivTekster : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtDivTekster(QWidget* owner = nullptr);
};

class TfrmEdtOneTwo : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtOneTwo(QWidget* owner = nullptr);
};

// Projects; the sample takers are the same window on kind "W".
class TfrmEdtProsjekt : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtProsjekt(QWidget* owner = nullptr);
    QString KindLetter;
    bool Validate() override;

protected:
    // A window of the same records on another kind letter.
    TfrmEdtProsjekt(QWidget* owner, const QString& kind);
    virtual void SetupKind();

private:
    QLineEdit* dbeKode = nullptr;
    QLineEdit* dbeTekst = nullptr;
};

class TfrmEdtProvetager : public TfrmEdtProsjekt {
    Q_OBJECT
public:
    explicit TfrmEdtProvetager(QWidget* owner = nullptr);

protected:
    void SetupKind() override;
};

class TfrmEdtMhvTabMhd : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtMhvTabMhd(QWidget* owner = nullptr);
};

// The archive class codes: titled and sized by the kind it shows.
class TfrmEdtKoder : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtKoder(QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* dbeKode = nullptr;
};

class TfrmEdtMakro : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtMakro(QWidget* owner = nullptr);
    QString CaptionText() override;
};

// The analyses (kind E): code, text, the responsible officer and the short
// text; the values the code keeps packed are shown, not edited here (the
// laboratory's analysis-code window makes and changes them).
class TfrmEdtAnalyser : public TfrmEdtCodeTable {
    Q_OBJECT
public:
    explicit TfrmEdtAnalyser(QWidget* owner = nullptr);

private:
    void ShowPackedValues();

    QList<QLabel*> packed_;
};

class TfrmEdtLand : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtLand(QWidget* owner = nullptr);

private:
    void ShowEos();

    QRadioButton* rbJa = nullptr;
    QRadioButton* rbNei = nullptr;
    QLabel* imgEos = nullptr;
};

class TfrmEdtPostnr : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtPostnr(QWidget* owner = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateSave();

    QLineEdit* dbePostnr = nullptr;
    QLineEdit* dbePoststed = nullptr;
    TVxDbLookUp* edKommune = nullptr;
};

class TfrmEdtKommune : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtKommune(QWidget* owner = nullptr);
    bool Validate() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateSave();

    QLineEdit* dbeKommunenr = nullptr;
    QLineEdit* dbeKommune = nullptr;
};

// Registers the windows above under their class names.
void InstallCodeTableWindows();
