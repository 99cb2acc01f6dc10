#pragma once

// The client-documents browser on the test company database: one QApplication (offscreen),
// TdmCon, TdmQiv_cl and TwDocsClienti per test process; conQiv points at the fixture's company
// database with SSL required. The browser's own rows are named "B-..." so they never meet
// other rows; documents are dated relative to today, as the from-date is.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"

#include "platform/ui/TestSeam.h"

#include "AppFixture.h"

#include <QApplication>
#include <QDate>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace browsertest {

inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

// SQL date literal of today minus days.
inline QString ago(int days) { return QStringLiteral("current_date - %1").arg(days); }
inline QDate agoDate(int days) { return QDate::currentDate().addDays(-days); }

inline void createReference()
{
    sql(R"sql(
        insert into partener (partener, da_nu_persoana_juridica, email_adr) values
            ('B-CLIENT SRL', true, 'client@example.invalid');
        insert into magazie (magazie, den_magazie) values ('BM1', 'Browser depozit');
        insert into articol (articol, da_nu_stocabil, cod_art, um, proc_tva) values
            ('B-Articol', true, 'BA1', 'buc', 19);
        insert into emitent (emitent, operator_parola) values ('b-user', 'x');
    )sql");
}

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_browser", QStringLiteral("b-user")) {}

protected:
    void createReference() override { browsertest::createReference(); }
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(wDocsClienti);
    }
};

// Every test starts from the state right after start-up: closed lists, no filters, the
// creation defaults, tab 0, the form hidden.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = wDocsClienti;
        w->hide();
        wqivtest::closeQueries(dmQiv_cl);
        sql(QStringLiteral("delete from doc where nr_doc like 'B-%'"));
        w->FormCreate();
        w->TabControl1->setCurrentIndex(0);
    }

    static void doc(int daysAgo, const QString &kind, const QString &nr, const QString &moneda = QStringLiteral("Lei"))
    {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " moneda) values (%1, '%2', '%3', 'b-user', 'b-user', 'B-CLIENT SRL', 'BM1', '%4')")
                .arg(ago(daysAgo), kind, nr, moneda));
    }
    static void line(int daysAgo, const QString &kind, const QString &nr)
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret)"
                           " values (%1, '%2', '%3', 'B-Articol', 1, 10)")
                .arg(ago(daysAgo), kind, nr));
    }
    // target was made from source
    static void made(int srcDays, const QString &srcKind, const QString &srcNr, int days, const QString &kind,
                     const QString &nr)
    {
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc,"
                           " nr_doc) values (%1, '%2', '%3', %4, '%5', '%6')")
                .arg(ago(srcDays), srcKind, srcNr, ago(days), kind, nr));
    }

    static QStringList numbers(data::Dataset *ds)
    {
        return ds->active() ? wqivtest::shown(ds, QStringLiteral("nr_doc")) : QStringList();
    }
    static bool at(data::Dataset *ds, const QString &nr)
    {
        return ds->active() && !ds->isEmpty() && ds->fieldByName(QStringLiteral("nr_doc")).asString() == nr;
    }

    TwDocsClienti *w = nullptr;
};

} // namespace browsertest
