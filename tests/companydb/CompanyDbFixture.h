#pragma once

// Reference rows shared by the company-database tests and small builders of documents. Every
// test names its documents and articles with a prefix of its own (the database is shared by the
// whole binary).

#include "CompanyDbTestSupport.h"

namespace companydb {

class CompanyDbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int done = -1;
        if (!wqivtest::firstUseOfDatabases(done))
            return;
        sql(QStringLiteral(R"sql(
            insert into wms_serviciu (wms_serviciu) values ('RT-WMS') on conflict do nothing;
            insert into magazie (magazie, den_magazie, wms_serviciu) values
                ('CR1', 'Depozit central', null), ('CR2', 'Magazin', null), ('CRW', 'Depozit extern', 'RT-WMS');
            insert into partener (partener) values ('RT-Client SRL'), ('RT-Furnizor SRL');
            insert into emitent (emitent, operator_parola) values ('rt-user', 'x');
        )sql"));
    }

    // A stockable article (19% VAT) named for the test.
    static void article(const QString &name, const QString &codBare = QString())
    {
        sql(QStringLiteral("insert into articol (articol, da_nu_stocabil, um, proc_tva, cod_bare)"
                           " values ('%1', true, 'buc', 19, %2) on conflict do nothing")
                .arg(name, codBare.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + codBare + QLatin1Char('\'')));
    }

    // A document header; `more` adds columns as ", col" / ", value" pairs.
    static void doc(const QString &date, const QString &tip, const QString &nr, const QString &mag,
                    const QString &moreCols = QString(), const QString &moreValues = QString())
    {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, emitent, moneda%5)"
                           " values ('%1', '%2', '%3', 'RT-Client SRL', '%4', 'rt-user', 'Lei'%6)")
                .arg(date, tip, nr, mag, moreCols, moreValues));
    }

    static void line(const QString &date, const QString &tip, const QString &nr, int scv, const QString &art,
                     const QString &cant, const QString &pret, const QString &discont = QStringLiteral("null"))
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret,"
                           " proc_discont_emitent) values ('%1', '%2', '%3', %4, '%5', %6, %7, %8)")
                .arg(date, tip, nr, QString::number(scv), art, cant, pret, discont));
    }

    // Goods received into a warehouse: an operated receipt of one line (a lot).
    static void receive(const QString &nrNir, const QString &mag, const QString &art, const QString &cant,
                        const QString &pret = QStringLiteral("5"), const QString &lot = QStringLiteral("null"))
    {
        doc(QStringLiteral("2026-02-01"), QStringLiteral("NIR"), nrNir, mag);
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, lot)"
                           " values ('2026-02-01', 'NIR', '%1', 1, '%2', %3, %4, %5);"
                           " select o_stoc_scad('2026-02-01', 'NIR', '%1')")
                .arg(nrNir, art, cant, pret, lot));
    }

    static QString stock(const QString &mag, const QString &art)
    {
        return value(QStringLiteral("select coalesce((select cant from stoc_curent_ma where magazie_sursa = '%1'"
                                    " and articol = '%2'), 0)::text")
                         .arg(mag, art));
    }

    // The error of a statement run on its own, or a null string when it succeeded.
    static QString errorOf(const QString &text)
    {
        Session s;
        return s.error(text);
    }
};

} // namespace companydb
