// A fault of the data layer met while building the documents module: a column joined from a
// second instance of the updating table (a document's base document is a document too) is taken
// for one of the table's own columns.

#include "platform/data/DataError.h"

#include "DmclTestSupport.h"

using namespace dmcltest;

TEST(DataLayer, SelfJoinedColumnIsNeverWritten)
{
    sql("insert into doc (data_doc, tip_doc, nr_doc, operator, obs_txt) values ('2025-06-01', 'Cmd_C', 'SJ-CMD', 'tester', 'baza')");
    sql("insert into doc (data_doc, tip_doc, nr_doc, operator, data_doc_baza, tip_doc_baza, nr_doc_baza)"
        " values ('2025-06-01', 'AVZ_C', 'SJ-AVZ', 'tester', '2025-06-01', 'Cmd_C', 'SJ-CMD')");
    data::Query q(dmCon->conQiv);
    q.setObjectName("dsSelfJoin");
    q.setSQL("select d.data_doc, d.tip_doc, d.nr_doc, d.obs_txt, b.obs_txt as obs_baza from doc d"
             " left join doc b on b.data_doc = d.data_doc_baza and b.tip_doc = d.tip_doc_baza and b.nr_doc = d.nr_doc_baza"
             " where d.nr_doc = 'SJ-AVZ'");
    q.setUpdatingTable("doc");
    q.setKeyFields({"data_doc", "tip_doc", "nr_doc"});
    q.open();
    q.edit();
    q.fieldByName("obs_baza").setValue("local");
    q.fieldByName("obs_txt").setValue("scris");
    // joined columns are set locally and never written: only obs_txt reaches the table
    EXPECT_NO_THROW(q.post());
    EXPECT_EQ(value("select obs_txt from doc where nr_doc = 'SJ-AVZ'"), "scris");
    EXPECT_EQ(value("select obs_txt from doc where nr_doc = 'SJ-CMD'"), "baza");
    if (q.isEditing())
        q.cancel();
}
