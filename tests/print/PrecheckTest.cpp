// The check before listing: which kinds ask o_cl_doc_verif_list, and what the function answers.

#include "PrintTestSupport.h"

using namespace printtest;

namespace {

// The suite seeds its documents once. SetUpTestSuite runs before any test's SetUp, so it calls
// application() itself first. "on conflict do nothing" leaves rows from an earlier run as they
// are.
class PrecheckTest : public ServiceTest
{
protected:
    static void SetUpTestSuite()
    {
        application();
        // Per kind: a listable document ("OK"), a cancelled one ("ANUL"); "LIPSA" does not exist.
        companySql(R"(
            insert into doc (data_doc, tip_doc, nr_doc, moneda) values
              ('2025-04-15', 'FactCI', 'PC-OK', 'Lei'), ('2025-04-15', 'AVZ_C', 'PC-OK', 'Lei'),
              ('2025-04-15', 'Cmd_C', 'PC-OK', 'Lei'), ('2025-04-15', 'NIR', 'PC-OK', 'Lei')
              on conflict do nothing;
            insert into doc (data_doc, tip_doc, nr_doc, moneda, data_anulare) values
              ('2025-04-15', 'FactCI', 'PC-ANUL', 'Lei', localtimestamp), ('2025-04-15', 'AVZ_C', 'PC-ANUL', 'Lei', localtimestamp),
              ('2025-04-15', 'Cmd_C', 'PC-ANUL', 'Lei', localtimestamp), ('2025-04-15', 'NIR', 'PC-ANUL', 'Lei', localtimestamp)
              on conflict do nothing;
        )");
    }
};

TEST_F(PrecheckTest, KindMarkingAndResultDecideWhetherTheDocumentIsRendered)
{
    const QStringList kinds = {"FactCI", "AVZ_C", "Cmd_C", "NIR"};
    // document number -> what o_cl_doc_verif_list answers for it
    const QList<QPair<QString, QString>> docs = {{"PC-OK", "true"}, {"PC-ANUL", "false"}, {"PC-LIPSA", "null"}};
    for (const QString &kind : kinds) {
        for (const bool marking : {true, false}) {
            for (const auto &doc : docs) {
                const std::string what = (kind + (marking ? " marked " : " unmarked ") + doc.second).toStdString();
                // The function's own answer, as the table assumes it.
                const QString answer = companySqlValue(
                    QStringLiteral("select coalesce(o_cl_doc_verif_list('2025-04-15', '%1', '%2')::text, 'null')")
                        .arg(kind, doc.first));
                ASSERT_EQ(answer, doc.second) << what;

                // FactCI and AVZ_C are always checked, Cmd_C only when listing is marked, and NIR
                // never. For example, an unmarked Cmd_C for PC-ANUL gets the answer false but is
                // rendered anyway.
                const bool checked = kind == "FactCI" || kind == "AVZ_C" || (kind == "Cmd_C" && marking);
                // Any answer other than "true" refuses a checked kind, so the null answer for a
                // missing document refuses it too.
                const bool refused = checked && doc.second != "true";
                // The fake server's requests, the dialog seam and the data folder are reset for
                // each combination. The checks then see only this call.
                jas.clear();
                seam.clear();
                QDir(AppConfig::dataDir()).removeRecursively();

                const QString message = failureOf([&] {
                    fmxProcedures->printDocNume(QDate(2025, 4, 15), kind, doc.first, marking, "rpt", "f", "open", 1);
                });
                if (refused) {
                    EXPECT_EQ(message, "(SQL o_cl_doc_verif_list) nu se poate lista.") << what;
                    // A refusal happens before any request to the report server, any file and any
                    // open.
                    EXPECT_TRUE(jas.requests().isEmpty()) << what;
                    EXPECT_TRUE(dataFiles().isEmpty()) << what;
                    EXPECT_TRUE(seam.opened().isEmpty()) << what;
                } else {
                    EXPECT_EQ(message, QString()) << what;
                    EXPECT_EQ(jas.requests().size(), 1) << what;
                    // The file name "f" is written as f.pdf.
                    EXPECT_EQ(dataFiles(), QStringList{"f.pdf"}) << what;
                }

                // The Base64 rendering passes the same check.
                jas.clear();
                const QString b64Message = failureOf([&] {
                    fmxProcedures->getB64PrintDocNume(QDate(2025, 4, 15), kind, doc.first, marking, "rpt");
                });
                EXPECT_EQ(b64Message, refused ? "(SQL o_cl_doc_verif_list) nu se poate lista." : QString()) << what;
                EXPECT_EQ(jas.requests().size(), refused ? 0 : 1) << what;
            }
        }
    }
}

TEST_F(PrecheckTest, TheCheckAsksAboutTheDocumentOfThatDate)
{
    // Same number and kind, another day: not the document that exists.
    const QString message = failureOf([] {
        // The seeded PC-OK is dated 2025-04-15. Asking with the 16th finds no document, so the
        // check refuses.
        fmxProcedures->printDocNume(QDate(2025, 4, 16), "AVZ_C", "PC-OK", false, "rpt", "f", "open", 1);
    });
    EXPECT_EQ(message, "(SQL o_cl_doc_verif_list) nu se poate lista.");
}

// With the company's stock check on, a delivery note or invoice must be fully deducted.
TEST_F(PrecheckTest, StockSettingRefusesNotesAndInvoicesNotDeducted)
{
    // Turns the company-wide setting on in config_qiv row 1 and seeds documents whose deduction
    // flag is true or false.
    companySql(R"(
        insert into config_qiv (id, da_nu_verif_stoc_la_listare_factura) values (1, true)
          on conflict (id) do update set da_nu_verif_stoc_la_listare_factura = true;
        insert into doc (data_doc, tip_doc, nr_doc, moneda, da_nu_scazut_total_stoc) values
          ('2025-05-02', 'AVZ_C', 'ST-DA', 'Lei', true), ('2025-05-02', 'AVZ_C', 'ST-NU', 'Lei', false),
          ('2025-05-02', 'FactCI', 'ST-DA', 'Lei', true), ('2025-05-02', 'FactCI', 'ST-NU', 'Lei', false),
          ('2025-05-02', 'Cmd_C', 'ST-NU', 'Lei', false)
          on conflict do nothing;
    )");
    // With the setting on, AVZ_C and FactCI answer according to their deduction flag, while Cmd_C
    // answers true even when not deducted.
    const QList<QPair<QString, QString>> expected = {
        {"AVZ_C/ST-DA", "true"}, {"AVZ_C/ST-NU", "false"}, {"FactCI/ST-DA", "true"},
        {"FactCI/ST-NU", "false"}, {"Cmd_C/ST-NU", "true"},
    };
    for (const auto &e : expected) {
        // Kinds contain underscores but no slash, so splitting on '/' gives exactly the kind and
        // the number.
        const QStringList key = e.first.split('/');
        EXPECT_EQ(companySqlValue(QStringLiteral("select o_cl_doc_verif_list('2025-05-02', '%1', '%2')::text")
                                      .arg(key[0], key[1])),
                  e.second)
            << e.first.toStdString();
    }
    // Turning the setting off makes the undeducted note listable again. The setting stays off for
    // whatever runs afterwards.
    companySql("update config_qiv set da_nu_verif_stoc_la_listare_factura = false");
    EXPECT_EQ(companySqlValue("select o_cl_doc_verif_list('2025-05-02', 'AVZ_C', 'ST-NU')::text"), "true");
}

} // namespace
