// A small list table for the list tests: five people with a code, a place,
// a date and an amount; tags on the code, UP() of the name and DTOS() of the
// date; the place and the amount have no tag.
#pragma once

#include "core/zvUp.h"
#include "db/TableDataSet.h"
#include "testsupport/QtPrint.h"
#include "textfold/testing/BindUp.h"
#include "xbase/Cursor.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>


class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        xb::Table::create(path(), xb::Table::parseFieldDefinitions(
                                      "NAVN,C,20,0,KODE,C,6,0,POSTSTED,C,15,0,DATO,D,8,0,BELOP,N,8,2"));
        {
            auto c = xb::Cursor::open(path());
            c->createTag({"KODE", "KODE", "", false, false});
            c->createTag({"NAVN", "UP(NAVN)", "", false, false});
            c->createTag({"DATO", "DTOS(DATO)", "", false, false});
        }
        table = open();
        add("Berg", "K03", "Oslo", QDate(2001, 5, 1), 30);
        add("Ødegård", "K01", "Ås", QDate(1999, 1, 1), 10);
        add("aas", "K05", "Bergen", QDate(2010, 2, 2), 50);
        add("Brun", "K02", "ålesund", QDate(2005, 3, 3), 20);
        add("Åsen", "K04", "Oslo", QDate(2003, 4, 4), 40);
        table->first();
    }

    std::string path() const { return dir.filePath(QStringLiteral("PERSON.DBF")).toStdString(); }

    std::unique_ptr<zv::db::TableDataSet> open()
    {
        auto t = std::make_unique<zv::db::TableDataSet>();
        t->setName(QStringLiteral("tPerson"));
        t->setDatabaseName(dir.path());
        t->setTableName(QStringLiteral("PERSON.DBF"));
        t->open();
        return t;
    }

    void add(const char* navn, const char* kode, const char* sted, QDate dato, double belop)
    {
        table->append();
        table->field(QStringLiteral("NAVN")).setValue(QString::fromUtf8(navn));
        table->field(QStringLiteral("KODE")).setValue(QString::fromUtf8(kode));
        table->field(QStringLiteral("POSTSTED")).setValue(QString::fromUtf8(sted));
        table->field(QStringLiteral("DATO")).setValue(dato);
        table->field(QStringLiteral("BELOP")).setValue(belop);
        table->post();
    }

    // The names in the table's current order, from the first record.
    static QString names(zv::db::TableDataSet& t)
    {
        QStringList s;
        for (t.first(); !t.eof(); t.next()) s << t.field(QStringLiteral("NAVN")).asString();
        return s.join(QLatin1Char(','));
    }

    QString current() const { return table->field(QStringLiteral("NAVN")).asString(); }

    QTemporaryDir dir;
    std::unique_ptr<zv::db::TableDataSet> table;
};
