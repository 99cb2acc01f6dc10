/*
 * Shared helpers for the price-check tests. sql and value forward to the wqivtest company-database
 * helpers, and Environment seeds the reference rows once per process through createReference.
 * document writes a document with its lines two days back, and prices reads the stored line prices
 * back as one string for comparison. refuseLine installs a trigger that makes one line's update
 * fail, and allowLines removes it again. Tests must call allowLines before any further refuseLine,
 * because refuseLine creates the trigger without replacing it.
 */
#pragma once

// The two price-check dialogs on the test company database: one QApplication (offscreen),
// TdmCon and one instance of each dialog per test process. Rows are named "PC-..." so they meet
// no other rows.

#include "database/u_dmCon.h"
#include "screens/documents/u_wDocVerificaPret.h"
#include "screens/documents/u_wDocVerificaPretFurnizor.h"

#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"

#include <QApplication>

namespace pricetest {

inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

inline void createReference()
{
    // FactFI may already exist in the company database, so its insert is skipped on conflict
    // instead of failing. The partner_articol rows give supplier prices in EUR and Lei for the
    // supplier-price dialog.
    sql(R"sql(
        insert into tip_doc (tip_doc, denumire, stoc_intrare) values ('FactFI', 'Factura furnizor', true)
            on conflict (tip_doc) do nothing;
        insert into partener (partener, moneda_default) values
            ('PC-Client', 'Lei'), ('PC-Alt client', 'Lei'), ('PC-Furnizor', 'EUR');
        insert into articol (articol, da_nu_stocabil, um, proc_tva) values
            ('PC-A1', true, 'buc', 19), ('PC-A2', true, 'kg', 19), ('PC-A3', true, 'buc', 19),
            ('PC-A4', true, 'buc', 9);
        -- a general policy, one of the client's own (wins over the general one), and one that
        -- ended (never used)
        insert into politica_pret (politica_pret, prioritate, data_sfarsit) values
            ('PC-General', 10, null), ('PC-Client', 50, null), ('PC-Expirata', 1, current_date - 1);
        insert into politica_pret_partener (politica_pret, partener) values ('PC-Client', 'PC-Client');
        insert into politica_pret_articol (politica_pret, articol, pret_vanz_fara_tva_lei) values
            ('PC-General', 'PC-A1', 10), ('PC-General', 'PC-A2', 20), ('PC-General', 'PC-A4', 5),
            ('PC-Client', 'PC-A1', 12), ('PC-Expirata', 'PC-A2', 99), ('PC-Expirata', 'PC-A3', 99);
        insert into partener_articol (partener, articol, pret_la_furnizor, moneda) values
            ('PC-Furnizor', 'PC-A1', 11, 'EUR'), ('PC-Furnizor', 'PC-A2', 30, 'Lei'),
            ('PC-Furnizor', 'PC-A4', 6.25, 'EUR'), ('PC-Client', 'PC-A3', 1, 'EUR');
    )sql");
}

// Opens the test_price company as pc-user and creates one instance of each dialog. The tests then
// reach these instances through the global names wDocVerificaPret and wDocVerificaPretFurnizor.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_price", QStringLiteral("pc-user")) {}

protected:
    void createReference() override { pricetest::createReference(); }
    void createInstances() override
    {
        instances.make(wDocVerificaPret);
        instances.make(wDocVerificaPretFurnizor);
    }
};

// A document of `kind` dated two days back with lines (article, price) numbered from 1.
inline void document(const QString &kind, const QString &nr, const QString &partner, const QString &currency,
                     const QList<QPair<QString, QString>> &lines)
{
    // A null currency is written as SQL null, otherwise it is quoted, e.g. "EUR" becomes 'EUR'.
    // Arguments are pasted into the SQL text as they are, so none may contain a quote.
    sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, moneda) values "
                       "(current_date - 2, '%1', '%2', '%3', %4)")
            .arg(kind, nr, partner, currency.isNull() ? QStringLiteral("null") : u'\'' + currency + u'\''));
    // Lines are numbered 1, 2, 3 by pre-increment, and every line gets quantity 2. The totals
    // check relies on that quantity: 2 * (12 + 20 + 7 + 9).
    int scv = 0;
    for (const auto &l : lines)
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values "
                           "(current_date - 2, '%1', '%2', %3, '%4', 2, %5)")
                .arg(kind, nr, QString::number(++scv), l.first, l.second));
}

// The prices of a document's lines in line order, as the database has them.
inline QString prices(const QString &kind, const QString &nr)
{
    // The float8 cast prints whole prices without decimals, so 10 reads "10". Null prices print
    // "null", and lines are joined by spaces in scv order, e.g. "12 20 7 9".
    return value(QStringLiteral("select string_agg(coalesce(pret::float8::text, 'null'), ' ' order by scv) from doc_poz "
                                "where tip_doc = '%1' and nr_doc = '%2'")
                     .arg(kind, nr));
}

// This is the same two-days-back date that document() writes, taken from the local clock. setKey
// keys the dialog with it.
inline QDate docDate() { return QDate::currentDate().addDays(-2); }

// A line-refusing trigger: an update of line `scv` of documents numbered "PC-..." fails.
inline void refuseLine(int scv)
{
    // Only %1 is a QString::arg marker, so the '%' in the LIKE pattern and in the raise text are
    // left for SQL. The trigger runs before each update but rejects only PC- documents with the
    // given scv, so inserts and other lines pass.
    sql(QStringLiteral(R"sql(
        create or replace function pc_refuza() returns trigger language plpgsql as $$
        begin
            if new.nr_doc like 'PC-%' and new.scv = %1 then
                raise exception 'PC refuz linia %', new.scv;
            end if;
            return new;
        end $$;
        create trigger pc_refuza before update on doc_poz for each row execute function pc_refuza();
    )sql").arg(scv));
}
inline void allowLines()
{
    // The drop is guarded by an existence check, so this is harmless when no trigger is installed,
    // as in most SetUp and TearDown calls.
    sql(QStringLiteral("do $$ begin if exists (select 1 from pg_trigger where tgname = 'pc_refuza') then "
                       "drop trigger pc_refuza on doc_poz; end if; end $$"));
}

} // namespace pricetest
